// Temporary bodies until the destructor epilogue and on-demand compilation are
// built: an epilogue destroys nothing (and so always succeeds), and a reached
// function is only marked as reached.
#include "core/symbol_record.h"
#include "parser/statements/statement_services.h"

bool BuildDestructorEpilogue(SymbolRecord*, ErrorRecord&, FunctionBodyRecord&) { return true; }

int32_t CompileFunctionOnDemand(SymbolRecord* function) {
    if (function) function->flags |= FlagReached;
    return 0;
}
