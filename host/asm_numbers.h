// Number literals of an inline-assembler line, in C notation (0x1F, 017, 31,
// with U and L suffixes) or assembler notation (1Fh, 17o, 31d, 11111b),
// turned into values by the host's number callback.
#pragma once
#include <cstdint>
#include <string>

#include "api/vorel.h"

// The 32-bit value of an integer literal; false when it is none or too big.
bool ReadAsmInteger(const std::string& literal, NumberValueCallbackFn numberValue, uint32_t& out);
// The float bits (4 bytes) of a decimal floating literal; false when it is none.
bool ReadAsmFloat(const std::string& literal, NumberValueCallbackFn numberValue, uint32_t& out);
// True when the literal is written as a floating number (a '.' or a decimal exponent).
bool LooksFloating(const std::string& literal);
