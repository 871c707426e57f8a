// Evaluating the tokens of an #if or #elif line.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/token.h"

// Parses the tokens as one expression without a scope, by replay, and tests
// the constant: 1 true, 2 false, -2 error stored in `error` (not reported).
int32_t EvaluatePreprocessorCondition(const std::vector<Token>& tokens, ErrorRecord& error);
