// Token vectors for the benchmarks, made without a source file.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "core/token.h"

// Appends a token of `text` on line 1 of file 1, in the column of its place in
// the vector.
inline void AddToken(std::vector<Token>& tokens, const std::string& text) {
    tokens.push_back(MakeToken(text, 1, 1, static_cast<int32_t>(tokens.size())));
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
