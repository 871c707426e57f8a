// Temporary bodies until instantiation is built: nothing can be instantiated.
#include "core/templates.h"

SymbolRecord* InstantiateTemplate(SymbolRecord*, ErrorRecord&, std::vector<ExprNode>&,
                                  SymbolRecord*) {
    return nullptr;
}

bool InstantiatePendingMembers(SymbolRecord*) { return false; }
