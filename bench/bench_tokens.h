// Token vectors for the benchmarks, made without a source file.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "core/token.h"

// Appends a token of `text` on line 1 of file 1, in the column of its place in
// the vector.
inline void AddToken(std::vector<Token>& tokens, const std::string& text) {
    Token t;
    t.text = text;
    t.file = 1;
    t.line = 1;
    t.column = static_cast<int32_t>(tokens.size());
    tokens.push_back(t);
}

// The tokens of `text`, whose tokens are separated by blanks, all on line 1 of
// file 1, each in the column of its place in the vector.
inline std::vector<Token> BlankSeparatedTokens(const std::string& text) {
    std::vector<Token> tokens;
    std::istringstream words(text);
    std::string word;
    while (words >> word) AddToken(tokens, word);
    return tokens;
}
