// Temporary bodies until the object-lifetime builders are built: a scalar
// object is constructed from its source by the plain assignment; every other
// construction, every destruction and member-wise assignment fails.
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
    return false;
}

bool BuildMemberwiseAssignment(ExprNode&, ExprNode&, std::vector<ExprNode>&, SymbolRecord*,
                               uint8_t) {
    return false;
}
