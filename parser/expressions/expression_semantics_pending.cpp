// Temporary body until operator-function lookup is built: no operator
// function is ever found.
#include "parser/expressions/expression_services.h"

int32_t FindOperatorFunction(uint32_t, const TypeDesc*, ExprNode*, ExprNode*,
                             SymbolRecord** function, SymbolRecord*) {
    if (function) *function = nullptr;
    return NoOperatorFunction;
}
