// One expression parsed from a token vector by replay in the global space.
#pragma once
#include <vector>

#include "core/symbol_record.h"
#include "parser/expressions/expression_parser.h"
#include "preprocessor/token_source.h"

inline ParseOutcome ParseReplayedExpression(const std::vector<Token>& tokens, ExprNode& result) {
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    ErrorRecord error;
    std::vector<Token> consumed;
    ParseOutcome r = ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
    EndTokenReplay(saved);
    return r;
}
