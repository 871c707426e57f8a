// Comparison operators over two values of one arithmetic type, shared by the
// constant folder and the debugger's evaluator so that both compare alike.
#pragma once
#include <cstdint>

#include "core/operator_codes.h"

// "==" "!=" "<" ">" "<=" or ">=" (any other code reads as ">=") over a and b
// in the type T; a NaN operand makes only "!=" true.
template <typename T>
bool CompareTyped(uint32_t code, T a, T b) {
    switch (code) {
    case OpEqual: return a == b;
    case OpNotEqual: return a != b;
    case OpLess: return a < b;
    case OpGreater: return a > b;
    case OpLessEqual: return a <= b;
    default: return a >= b;
    }
}
