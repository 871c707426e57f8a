// Temporary bodies until template arguments and instantiation are built: no
// argument list is read and nothing can be instantiated.
#include "core/templates.h"

ParseOutcome ParseTemplateArgumentList(SymbolRecord*, ErrorRecord&, std::vector<Token>&,
                                       std::vector<ExprNode>&) {
    return ParseEnd;
}

SymbolRecord* InstantiateTemplate(SymbolRecord*, ErrorRecord&, std::vector<ExprNode>&,
                                  SymbolRecord*) {
    return nullptr;
}

bool InstantiatePendingMembers(SymbolRecord*) { return false; }
