// Dereference wrapping and the binding of member-function calls: through the
// virtual-function table when the object is reached through an indirection,
// directly otherwise.
#include <vector>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/primary_expressions.h"
#include "preprocessor/token_stream.h"

namespace {

bool IsOperator(const ExprNode& n, uint32_t code) {
    return n.valueClass == ValueOperator && n.value.u32 == code;
}

// A cast ConvertOperand made for an object-to-base conversion.
bool IsObjectConversion(const ExprNode& n) {
    return IsOperator(n, OpCast) && (n.count.word & 0xFF) != 0 && n.children.size() == 1;
}

bool IsCdecl(const SymbolRecord& function) {
    for (const TypeModifier& m : function.type.modifiers)
        if (m.kind == ModFunction) return (m.argument.word & CallConventionMask) != CallStdcall;
    return true;
}

// The VirtualBaseFlag 1 (a complete object) for a destructor call that has
// none yet (a destructor takes no other arguments), where the callee may read
// it: a destructor of a class with virtual bases always does, and one reached
// through the table may be the overrider in a class with virtual bases even
// when the static class has none. That flag is left out of a _stdcall
// destructor of a class without virtual bases: it pops no flag, and its caller
// leaves the popping to it.
void PassDestructorFlag(ExprNode& call, const SymbolRecord& function, bool dispatched) {
    if (function.name.empty() || function.name[0] != '~' || call.children.size() != 2) return;
    const SymbolRecord* cls = function.parent;
    bool reads = cls && cls->virtualBaseEntryCount > 0;
    if (!reads && !(dispatched && IsCdecl(function))) return;
    call.children.push_back(MakeConstantNode(KindBool, 1));
    call.count.word = 1;
}

}  // namespace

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

uint32_t ComputeBaseOffsetAlongPath(const std::vector<SymbolRecord*>& path,
                                    const SymbolRecord* function) {
    uint32_t offset = function->slotPositions.empty() ? 0 : function->slotPositions[0];
    const SymbolRecord* x = function->parent;
    for (SymbolRecord* d : path) {
        for (const BaseEntry& entry : d->bases)
            if (entry.baseClass == x) {
                offset += entry.primarySlotIndex == -1 ? entry.slotIndex
                                                       : static_cast<uint32_t>(entry.primarySlotIndex);
                break;
            }
        x = d;
    }
    return offset;
}

void BindVirtualCallStatically(ExprNode& call) {
    if (call.children.size() < 2 || call.children[1].kind == NodeEmpty) return;
    const ExprNode& functionNode = call.children[0];
    SymbolRecord* function = functionNode.valueClass == ValueNamed ? functionNode.value.symbol : nullptr;
    if (!function) return;
    if (!(function->flags & FlagVirtual)) return PassDestructorFlag(call, *function, false);

    std::vector<SymbolRecord*> path;
    const ExprNode* object = &call.children[1];
    // Each conversion step goes from its operand's class D to a direct base of
    // D: the path lists those D, nearest the function's class first.
    while (IsObjectConversion(*object)) {
        object = &object->children[0];
        if (SymbolRecord* cls = GetClassOfType(object->type)) path.push_back(cls);
    }
    while (IsOperator(*object, OpMul) && object->children.size() == 1) {
        const ExprNode& operand = object->children[0];
        if (!IsOperator(operand, OpBitAnd)) {
            ExprNode dispatched = *object;  // the casts looked through are dropped
            call.children[1] = std::move(dispatched);
            call.value.bits = 0;
            call.value.u32 = ComputeBaseOffsetAlongPath(path, function);
            call.valueClass = ValueVirtualCall;
            PassDestructorFlag(call, *function, true);
            return;
        }
        if (operand.children.size() != 1) break;
        object = &operand.children[0];  // *&x is the object x itself
    }
    PassDestructorFlag(call, *function, false);
    if (function->flags & FlagPureVirtual) {
        ErrorRecord error;
        SetErrorAtPosition(error, kPureVirtualCall, CurrentTokenPosition);
        error.relatedSymbol = function;
        error.firstText = function->name;
        ReportDiagnostic(error);
    }
}
