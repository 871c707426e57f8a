// Token vectors for the benchmarks, made without a source file.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "core/token.h"

// The tokens of `text`, whose tokens are separated by blanks, all on line 1 of
// file 1, each in the column of its place in the vector.
inline std::vector<Token> BlankSeparatedTokens(const std::string& text) {
    std::vector<Token> tokens;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        Token t;
        t.text = word;
        t.file = 1;
        t.line = 1;
        t.column = static_cast<int32_t>(tokens.size());
        tokens.push_back(t);
    }
    return tokens;
}
