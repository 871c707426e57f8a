// Temporary bodies until the object-lifetime builders are built: every
// construction, destruction and member-wise assignment fails.
#include "parser/statements/statement_services.h"

bool BuildConstructorCall(ExprNode&, ExprNode&, ErrorRecord*, std::vector<ExprNode>&,
                          SymbolRecord*, uint8_t) {
    return false;
}

void AppendHiddenPointerStores(ExprNode&, std::vector<ExprNode>&) {}

bool BuildDestructorCall(ExprNode&, ErrorRecord&, std::vector<ExprNode>&, SymbolRecord*, uint8_t,
                         uint8_t) {
    return false;
}

bool BuildMemberwiseAssignment(ExprNode&, ExprNode&, std::vector<ExprNode>&, SymbolRecord*,
                               uint8_t) {
    return false;
}
