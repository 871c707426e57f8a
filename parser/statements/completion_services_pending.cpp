// Temporary body until on-demand compilation is built: a reached function is
// only marked as reached.
#include "core/symbol_record.h"
#include "parser/statements/statement_services.h"

int32_t CompileFunctionOnDemand(SymbolRecord* function) {
    if (function) function->flags |= FlagReached;
    return 0;
}
