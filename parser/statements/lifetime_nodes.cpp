// Node shapes of the object-lifetime builders.
#include "parser/statements/lifetime_nodes.h"

#include <algorithm>

#include "core/diagnostic_codes.h"
#include "core/operator_codes.h"
#include "core/param_desc.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/expressions/primary_expressions.h"

namespace {

// The class type `cls` with the const and volatile of the object `like`
// stands for (behind a reference, when it is one).
TypeDesc ClassTypeLike(SymbolRecord* cls, const TypeDesc& like) {
    TypeDesc t = MakeRecordType(cls);
    for (size_t i = 0; i < like.modifiers.size(); ++i) {
        uint32_t kind = like.modifiers[i].kind;
        if (kind == ModReference && i == 0) continue;
        if (kind != ModConst && kind != ModVolatile) break;
        t.modifiers.push_back(like.modifiers[i]);
    }
    return t;
}

bool TakesNoArguments(SymbolRecord& c) {
    std::vector<ParamDesc>* parameters = c.kind == SymVariable ? ParametersOf(c) : nullptr;
    if (!parameters) return false;
    for (const ParamDesc& p : *parameters)
        if (p.defaultArgument.kind == NodeEmpty && p.defaultTokens.empty()) return false;
    return true;
}

// The classes between `cls` and its virtual base `base` on a path whose last
// step is a virtual base entry, the class nearest `base` first; false when
// `base` is no virtual base of `cls`. Every class on the way has `base` among
// its virtual bases, so the walk goes down one entry at a time.
bool VirtualBasePath(SymbolRecord* cls, SymbolRecord* base, BasePath& path) {
    path.clear();
    while (cls && cls->virtualBaseMap.count(base)) {
        SymbolRecord* next = nullptr;
        for (const BaseEntry& e : cls->bases) {
            if (e.baseClass == base && e.isVirtual) {
                std::reverse(path.begin(), path.end());
                return true;
            }
            if (!next && e.baseClass && e.baseClass != cls && e.baseClass->virtualBaseMap.count(base))
                next = e.baseClass;
        }
        if (!next) break;
        path.push_back(next);
        cls = next;
    }
    path.clear();
    return false;
}

}  // namespace

bool TakesVirtualBaseFlag(const SymbolRecord* cls) { return cls && cls->virtualBaseEntryCount > 0; }

ExprNode MakeFlagConstant(uint8_t flag) { return MakeConstantNode(KindBool, flag ? 1 : 0); }

ExprNode MakeLifetimeCall(SymbolRecord* function, const ExprNode& object, uint8_t flag,
                          std::vector<ExprNode>& arguments) {
    ExprNode call = MakeConstructorCall(function, object, arguments);
    if (TakesVirtualBaseFlag(function->parent)) call.children[2] = MakeFlagConstant(flag);
    return call;
}

ExprNode MakeBaseSubObject(const ExprNode& object, SymbolRecord* base) {
    ExprNode cast = MakeOperatorNode(OpCast, ClassTypeLike(base, object.type), true);
    cast.children.push_back(object);
    return cast;
}

ExprNode MakeMemberSelection(const ExprNode& object, SymbolRecord* member) {
    ExprNode selection;
    selection.kind = NodeExpression;
    selection.valueClass = ValueMemberSelection;
    selection.value.symbol = member;
    selection.type = member->type;
    selection.lvalue = 1;
    selection.children.push_back(object);
    ExprNode name;
    name.kind = NodeExpression;
    name.valueClass = ValueNamed;
    name.value.symbol = member;
    selection.children.push_back(std::move(name));
    return selection;
}

bool MakeVirtualBaseSubObject(const ExprNode& object, SymbolRecord* base, SymbolRecord* scope,
                              ExprNode& result) {
    result = object;
    // Along a path whose last step is virtual: the same class may also be a
    // non-virtual base elsewhere in the object, which a search by name would
    // find as well.
    BasePath path;
    BasePath* along = VirtualBasePath(GetClassOfType(object.type), base, path) ? &path : nullptr;
    return ConvertOperand(result, ClassTypeLike(base, object.type), along, ConvertToBaseAlongPath,
                          scope);
}

bool RefuseUnreachableBase(ErrorRecord* error, SymbolRecord* base) {
    RefuseWith(error, kAmbiguousInBases, base);
    if (error) error->firstText = base->name;
    return false;
}

bool AppendAssignment(ExprNode& target, ExprNode& source, ErrorRecord* error,
                      std::vector<ExprNode>& statements, SymbolRecord* scope) {
    ExprNode assignment;
    if (!ApplyOperator(&target, OpAssign, nullptr, &source, nullptr, assignment, error, scope))
        return false;
    assignment.kind = NodeExpression;
    statements.push_back(std::move(assignment));
    return true;
}

ExprNode MakeThisObject(SymbolRecord* cls) {
    ExprNode self;
    self.kind = NodeExpression;
    self.valueClass = ValueNamed;
    self.type = MakeRecordType(cls);
    self.type.modifiers.emplace_back(ModPointer);
    ExprNode object;
    ApplyPrefixOperator(OpMul, self, object, nullptr, cls);
    return object;
}

bool RefuseWith(ErrorRecord* error, uint32_t code, SymbolRecord* related) {
    if (error) {
        error->code = code;
        error->relatedSymbol = related;
    }
    return false;
}

uint32_t DefaultConstructorOf(SymbolRecord* cls, std::vector<ExprNode>& arguments,
                              SymbolRecord** constructor) {
    uint8_t declared = 0;
    *constructor = ResolveNameForCall(cls, arguments, declared);
    if (!declared) return NoConstructorDeclared;
    if (!*constructor) return NoDefaultConstructor;
    for (SymbolRecord* c = FindMemberNodeByName(**constructor); c; c = FindMemberNodeByName(*c))
        if (TakesNoArguments(*c)) return SeveralDefaultConstructors;
    return DefaultConstructorFound;
}

std::vector<SymbolRecord*> DataMembersOf(SymbolRecord* cls) {
    std::vector<SymbolRecord*> members;
    for (SymbolRecord& child : cls->children)
        if (IsObjectSymbol(child)) members.push_back(&child);
    return members;
}
