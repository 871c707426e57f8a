// Temporary bodies until the object-lifetime builders are built: every
// construction, destruction and member-wise assignment fails.
#include "parser/statements/statement_services.h"

#include "core/diagnostic_codes.h"
#include "core/type_queries.h"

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

// An object of a type that is no class needs no default initialisation; a
// class object's is not built yet.
bool InitialiseVariable(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>&, uint32_t,
                        uint32_t, uint32_t, uint32_t, uint32_t, SymbolRecord*, uint32_t) {
    if (!GetClassOfType(object.type)) return true;
    error.code = kNoDefaultConstructor;
    return false;
}

// An array of elements that are no class needs no element loop; class
// elements are not constructed yet.
bool BuildArrayConstruction(ExprNode& array, std::vector<ExprNode>&, int32_t& loopIndex,
                            ErrorRecord& error, SymbolRecord*) {
    loopIndex = -1;
    TypeDesc element = array.type;
    while (!element.modifiers.empty() &&
           (element.modifiers[0].kind == ModPointer || element.modifiers[0].kind == ModArray))
        element.modifiers.erase(element.modifiers.begin());
    if (!GetClassOfType(element)) return true;
    error.code = kNoDefaultConstructor;
    return false;
}
