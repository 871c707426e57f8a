// Temporary bodies until default construction and array construction are
// built: an object made without initialiser gets no statement (what a
// non-class object or a class without constructors needs), and no element
// loop is ever appended.
#include "parser/statements/statement_services.h"

bool InitialiseVariable(ExprNode&, ErrorRecord&, std::vector<ExprNode>&, uint32_t, uint32_t,
                        uint32_t, uint32_t, uint32_t, SymbolRecord*, uint32_t) {
    return true;
}

bool BuildArrayConstruction(ExprNode&, std::vector<ExprNode>&, int32_t& loopIndex, ErrorRecord&,
                            SymbolRecord*) {
    loopIndex = -1;
    return true;
}
