// Construction of an object from one source value: a scalar by assignment, a
// reference by storing the source's address, an array element by element,
// and a class object part by part (each part by its own class's constructor
// when one accepts the source part) inside one compound node whose
// statements reach the target and the source through placeholders.
#include "core/diagnostic_codes.h"
#include "core/operator_codes.h"
#include "core/statement_records.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/statements/element_loops.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/lifetime_parts.h"
#include "parser/statements/statement_services.h"

namespace {

// The initialisation of a scalar or a reference; a reference becomes the
// pointer behind it and receives the source's address.
bool InitialiseScalar(ExprNode& target, ExprNode& source, ErrorRecord* error,
                      std::vector<ExprNode>& statements, SymbolRecord* scope) {
    ExprNode object = target;
    ExprNode value = source;
    std::vector<TypeModifier>& modifiers = object.type.modifiers;
    if (IsReferenceType(object.type)) {
        modifiers[0].kind = ModPointer;
        if (IsReferenceType(value.type)) {
            value.type.modifiers[0].kind = ModPointer;
        } else {
            ExprNode address;
            if (!ApplyPrefixOperator(OpBitAnd, source, address, error, scope)) return false;
            value = std::move(address);
        }
    } else if (!modifiers.empty() && modifiers[0].kind == ModConst) {
        modifiers.erase(modifiers.begin());
    }
    return AppendAssignment(object, value, error, statements, scope);
}

// The parts of class `cls` of the target built from those of the source.
bool CopyParts(SymbolRecord* cls, const ExprNode& target, const ExprNode& source,
               ErrorRecord* error, std::vector<ExprNode>& parts, SymbolRecord* scope,
               bool withVirtualBases) {
    if (withVirtualBases)
        for (const auto& v : cls->virtualBaseMap) {
            auto copy = [&](ExprNode& x, ExprNode& y) {
                return CopyConstructPart(x, y, v.first, PartKind::VirtualBase, parts, error, scope);
            };
            if (!BuildOnVirtualBase(target, &source, v.first, scope, error, parts, copy))
                return false;
        }
    for (const BaseEntry& e : cls->bases) {
        if (e.isVirtual || !e.baseClass || e.baseClass == cls) continue;
        ExprNode x = MakeBaseSubObject(target, e.baseClass);
        ExprNode y = MakeBaseSubObject(source, e.baseClass);
        if (!CopyConstructPart(x, y, e.baseClass, PartKind::Base, parts, error, scope))
            return false;
    }
    for (SymbolRecord* m : DataMembersOf(cls)) {
        ExprNode x = MakeMemberSelection(target, m);
        ExprNode y = MakeMemberSelection(source, m);
        SymbolRecord* memberClass = GetClassOfType(m->type);
        bool built = memberClass ? CopyConstructPart(x, y, memberClass, PartKind::Member, parts,
                                                     error, scope)
                                 : BuildConstructorCall(x, y, error, parts, scope, 1);
        if (!built) return false;
    }
    return true;
}

}  // namespace

bool CopyConstructPart(ExprNode& part, ExprNode& source, SymbolRecord* cls, PartKind kind,
                       std::vector<ExprNode>& statements, ErrorRecord* error, SymbolRecord* scope) {
    std::vector<ExprNode> arguments{source};
    SymbolRecord* constructor = nullptr;
    int32_t r = LookupAndResolveCall(cls, arguments, &constructor, scope);
    if (r == OverloadAmbiguous) return RefuseWith(error, kAmbiguousConstructor, cls);
    if (r != OverloadChosen || !constructor)
        return BuildConstructorCall(part, source, error, statements, scope, PartFlag(kind));
    if (!PartFunctionAccessible(cls, constructor, kind, scope))
        return RefuseWith(error, kConstructorNotPublic, cls);
    statements.push_back(MakeLifetimeCall(constructor, part, PartFlag(kind), arguments));
    return true;
}

bool BuildConstructorCall(ExprNode& object, ExprNode& source, ErrorRecord* error,
                          std::vector<ExprNode>& statements, SymbolRecord* scope, uint8_t flag) {
    SymbolRecord* cls = GetClassOfType(object.type);
    if (!cls && IsArrayType(object.type))
        return BuildArrayCopyConstruction(object, scope, source, statements, error);
    if (!cls) return InitialiseScalar(object, source, error, statements, scope);
    ExprNode copy;
    copy.kind = StmtExpression;
    copy.valueClass = ValueMemberwiseCopy;
    copy.type = object.type;
    copy.lvalue = 1;
    copy.children.push_back(object);
    copy.children.push_back(source);
    ExprNode target = MakePlaceholder(PlaceholderObject, object.type, true);
    ExprNode from = MakePlaceholder(PlaceholderSource, source.type, true);
    if (!CopyParts(cls, target, from, error, copy.children, scope, flag != 0)) return false;
    statements.push_back(std::move(copy));
    return true;
}
