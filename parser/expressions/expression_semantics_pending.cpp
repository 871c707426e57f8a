// Temporary bodies until operator-function lookup and constructor resolution
// are built: no operator function or constructor is ever found.
#include "parser/expressions/expression_services.h"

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
