// Token: one lexed token with its source position, and a bare source position.
#pragma once
#include <cstdint>
#include <string>

// A token carries no kind: its text is what it is (literals keep their quotes
// and undecoded escapes).
struct Token {
    std::string text;
    int32_t file = 0;       // 1-based index into the FileNameList
    int32_t line = 0;       // 1-based
    int32_t column = 0;     // 0-based, in bytes (a GBK character counts 2)
    uint8_t continued = 0;  // first token after a backslash-newline
};

// A place in the source: file index (-1 = none), line and column.
struct SourcePosition {
    int32_t file = -1;
    int32_t line = -1;
    int32_t column = -1;
};
