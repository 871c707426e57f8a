// Temporary bodies until operator-function lookup, constructor resolution, the
// assignment operators and the pointer and member operators are built: no
// operator function or constructor is ever found, and every assignment or
// pointer/member operator is refused as an unsupported operand.
#include "core/diagnostic_codes.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_rules.h"

int32_t FindOperatorFunction(uint32_t, const TypeDesc*, ExprNode*, ExprNode*,
                             SymbolRecord** function, SymbolRecord*) {
    if (function) *function = nullptr;
    return NoOperatorFunction;
}

int32_t LookupAndResolveCall(SymbolRecord*, std::vector<ExprNode>&, SymbolRecord** constructor,
                             SymbolRecord*) {
    if (constructor) *constructor = nullptr;
    return -1;
}

RuleResult ApplyAssignmentRule(uint32_t, ExprNode&, ExprNode&, ExprNode&, ErrorRecord* error,
                               SymbolRecord*) {
    return StoreOperatorError(error, kOperandTypeMismatch);
}

RuleResult ApplyPointerRule(uint32_t, ExprNode*, ExprNode*, ExprNode&, ErrorRecord* error,
                            SymbolRecord*) {
    return StoreOperatorError(error, kOperandTypeMismatch);
}
