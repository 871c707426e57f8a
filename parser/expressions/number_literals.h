// C number literals: their kind and the assembler notation in which the host's
// NumberValueCallback receives them.
#pragma once
#include <cstdint>
#include <string>

#include "core/error_record.h"

// The kinds NumberValueCallback is called with.
enum NumberLiteralKind : uint32_t {
    LiteralInvalid = 0,
    LiteralInt = 1,
    LiteralUnsigned = 2,
    LiteralLong = 3,
    LiteralUnsignedLong = 4,
    LiteralFloat = 5,
    LiteralDouble = 6,
};

// True when the text holds ".", "e" or "E" anywhere.
bool HasFloatMarker(const char* text);
// The kind of the literal and its assembler notation in `out` ("1Fh", "17o",
// "123d", "0", "1.5"); LiteralInvalid with diagnostic 125 (the literal as first
// text, no position) for malformed suffixes or a literal without digits.
uint32_t ClassifyNumberLiteral(const char* text, std::string& out, ErrorRecord& error);
// The FundamentalKind a literal kind gives.
uint32_t FundamentalKindOfLiteral(uint32_t literalKind);
// The worker of TransCNumberToASMNumber: the notation in a fresh byte array
// (new[], NUL-terminated) for a valid literal; false with *text left null.
bool ConvertCNumberToAsmNumber(const char* literal, char** text);
