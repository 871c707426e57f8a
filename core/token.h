// Token: one lexed token with its source position, and a bare source position.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "core/token_kinds.h"

// A token's text is what it is (literals keep their quotes and undecoded
// escapes); its kind is derived from the text (see core/token_kinds.h):
// compare kinds, keep the text for messages and names.
struct Token {
    std::string text;
    int32_t file = 0;       // 1-based index into the FileNameList
    int32_t line = 0;       // 1-based
    int32_t column = 0;     // 0-based, in bytes (a GBK character counts 2)
    uint8_t continued = 0;  // first token after a backslash-newline
    TokenKind kind = TokenUnset;
};

// Sets the kind from the text.
inline void ClassifyToken(Token& token) { token.kind = ClassifyTokenText(token.text); }
// Replaces the text and reclassifies.
inline void SetTokenText(Token& token, std::string text) {
    token.text = std::move(text);
    ClassifyToken(token);
}
// A classified token of `text` at the given place.
inline Token MakeToken(std::string text, int32_t file = 0, int32_t line = 0, int32_t column = 0) {
    Token token;
    token.file = file;
    token.line = line;
    token.column = column;
    SetTokenText(token, std::move(text));
    return token;
}

// A place in the source: file index (-1 = none), line and column.
struct SourcePosition {
    int32_t file = -1;
    int32_t line = -1;
    int32_t column = -1;
};
