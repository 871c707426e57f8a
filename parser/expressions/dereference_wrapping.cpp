// WrapInDereference: references never reach operators as such; a reference-typed
// expression becomes the dereference of the same expression typed as a pointer.
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_codes.h"

void WrapInDereference(ExprNode& node) {
    ExprNode address = node;
    if (!address.type.modifiers.empty()) address.type.modifiers[0].kind = ModPointer;
    node.kind = NodeExpression;
    node.valueClass = ValueOperator;
    node.value.bits = 0;
    node.value.u32 = OpMul;
    node.lvalue = 1;
    node.type = address.type;
    if (!node.type.modifiers.empty()) node.type.modifiers.erase(node.type.modifiers.begin());
    node.children.clear();
    node.children.push_back(std::move(address));
}
