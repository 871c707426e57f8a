// Evaluation of a parsed debugger expression against the debugged process:
// the tree is computed as the compiled code would, in the target's widths,
// reading memory through the host's reader and never writing or calling.
#pragma once
#include <cstdint>

#include "core/expr_node.h"
#include "core/type_desc.h"

// Whether an evaluator value holds a value or the address of an object.
enum EvaluatorState : uint32_t {
    StateNone = 0,
    StateValue = 1,
    StateAddress = 2,
};

struct EvaluatorValue {
    uint32_t state = StateNone;
    NodeValue value{0};  // the value at the low end in its type's width, or the address
    uint32_t mask = 0;   // an addressed bit field's bits in the word at the address
};

// What EvaluateExpressionTree answers.
enum EvaluationResult : int32_t {
    EvaluationDone = 0,
    EvaluationReadFailed = -1,
    EvaluationNotEvaluable = -2,
    EvaluationDivisionByZero = -3,
};

// Computes the node into `v`; the first failure of an operand is returned at once.
int32_t EvaluateExpressionTree(const ExprNode& node, EvaluatorValue& v);
// Turns an address into the value of type `type` stored there (a value stays);
// false when the read failed.
bool ReadVariableValue(const TypeDesc& type, EvaluatorValue& v);
// Sign-extends (width > 0) or zero-extends (width < 0) a bit field's word from
// |width| bits; 0 and widths of 32 or more leave it alone.
void ExtendBitFieldValue(int32_t width, uint32_t& word);
