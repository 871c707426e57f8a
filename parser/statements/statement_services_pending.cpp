// Temporary bodies until the object-lifetime builders are built: a scalar
// object is constructed from its source by the plain assignment; default
// initialisation, element loops and destructions append nothing (nothing runs
// before the code generator exists); every other construction and member-wise
// assignment fails.
#include "core/type_queries.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/operator_codes.h"
#include "parser/statements/statement_services.h"

bool BuildConstructorCall(ExprNode& object, ExprNode& source, ErrorRecord* error,
                          std::vector<ExprNode>& statements, SymbolRecord* scope, uint8_t) {
    if (IsArrayType(object.type) || GetClassOfType(object.type) || IsReferenceType(object.type))
        return false;
    ExprNode assignment;
    if (!ApplyOperator(&object, OpAssign, nullptr, &source, nullptr, assignment, error, scope))
        return false;
    assignment.kind = NodeExpression;
    statements.push_back(std::move(assignment));
    return true;
}

void AppendHiddenPointerStores(ExprNode&, std::vector<ExprNode>&) {}

bool BuildDestructorCall(ExprNode&, ErrorRecord&, std::vector<ExprNode>&, SymbolRecord*, uint8_t,
                         uint8_t) {
    return true;
}

bool BuildMemberwiseAssignment(ExprNode&, ExprNode&, std::vector<ExprNode>&, SymbolRecord*,
                               uint8_t) {
    return false;
}

// Default initialisation and element loops append nothing yet: an object
// made without initialiser gets no statement (what a non-class object or a
// class without constructors needs), and no element loop is ever appended.
bool InitialiseVariable(ExprNode&, ErrorRecord&, std::vector<ExprNode>&, uint32_t, uint32_t,
                        uint32_t, uint32_t, uint32_t, SymbolRecord*, uint32_t) {
    return true;
}

bool BuildArrayConstruction(ExprNode&, std::vector<ExprNode>&, int32_t& loopIndex, ErrorRecord&,
                            SymbolRecord*) {
    loopIndex = -1;
    return true;
}
