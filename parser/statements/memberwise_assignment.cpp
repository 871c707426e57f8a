// Assignment of a class object without an assignment operator of its own:
// virtual bases (of the whole object only), bases and members in declaration
// order, each by its own class's operator "=" when one accepts the source
// part and part by part again when none does.
#include "core/class_relations.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/statements/element_loops.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/lifetime_parts.h"
#include "parser/statements/statement_services.h"

namespace {

// Chooses by the member's type: a class goes back through AssignPart, an array gets an element
// loop, and anything else a plain assignment.
bool AssignMember(SymbolRecord* member, const ExprNode& target, const ExprNode& source,
                  std::vector<ExprNode>& statements, SymbolRecord* scope) {
    ExprNode p = MakeMemberSelection(target, member);
    ExprNode q = MakeMemberSelection(source, member);
    // Such a member refuses the assignment of the whole object. The test precedes the class test,
    // so an operator "=" of the member's class cannot override it.
    if (IsReferenceType(member->type) || GetObjectCvQualifier(member->type) == 1) return false;
    if (SymbolRecord* cls = GetClassOfType(member->type))
        return AssignPart(p, q, cls, PartKind::Member, statements, scope);
    if (IsArrayType(member->type)) return BuildArrayAssignment(p, q, statements, scope);
    return AppendAssignment(p, q, nullptr, statements, scope);
}

}  // namespace

// Calls BuildMemberwiseAssignment and is called by it, so the descent goes on until a class has a
// usable operator or no parts remain.
bool AssignPart(ExprNode& part, ExprNode& source, SymbolRecord* cls, PartKind kind,
                std::vector<ExprNode>& statements, SymbolRecord* scope) {
    SymbolRecord* function = nullptr;
    // Resolution works on a copy, so the memberwise fallback below still starts from the source as
    // it was given.
    ExprNode argument = source;
    int32_t r = LookupOperatorAndResolve(cls, argument, &function, scope);
    // Ambiguity is a refusal; only the absence of a match leads to the fallback.
    if (r == OverloadAmbiguous) return false;
    // A member is a whole object and assigns its own virtual bases (flag 1). A base passes 0: if B
    // and C share virtual base A under D, D assigns A once and B and C leave it alone.
    if (r != OverloadChosen || !function)
        return BuildMemberwiseAssignment(part, source, statements, scope, PartFlag(kind));
    // An operator that was chosen but may not be called ends the attempt; the parts are not tried
    // instead.
    if (!CheckMemberAccess(cls, function, BasePath{}, scope)) return false;
    ExprNode call;
    if (!BuildOperatorCall(function, OpAssign, &part, &argument, call, nullptr, scope))
        return false;
    statements.push_back(std::move(call));
    return true;
}

// On false, statements appended for earlier parts stay in the list. A class without bases or data
// members appends nothing and succeeds.
bool BuildMemberwiseAssignment(ExprNode& destination, ExprNode& source,
                               std::vector<ExprNode>& statements, SymbolRecord* scope,
                               uint8_t includeVirtualBases) {
    SymbolRecord* cls = GetClassOfType(destination.type);
    if (!cls) return false;
    if (includeVirtualBases)
        for (const auto& v : cls->virtualBaseMap) {
            auto assign = [&](ExprNode& p, ExprNode& q) {
                return AssignPart(p, q, v.first, PartKind::VirtualBase, statements, scope);
            };
            // No error record is passed, so an unreachable virtual base shows only as false, and
            // one that needs no statements still passes.
            if (!BuildOnVirtualBase(destination, &source, v.first, scope, nullptr, statements,
                                    assign))
                return false;
        }
    for (const BaseEntry& e : cls->bases) {
        // Virtual entries belong to the loop above or to the enclosing whole object. An entry
        // naming the class itself would recurse without end.
        if (e.isVirtual || !e.baseClass || e.baseClass == cls) continue;
        ExprNode p = MakeBaseSubObject(destination, e.baseClass);
        ExprNode q = MakeBaseSubObject(source, e.baseClass);
        if (!AssignPart(p, q, e.baseClass, PartKind::Base, statements, scope)) return false;
    }
    for (SymbolRecord* m : DataMembersOf(cls))
        if (!AssignMember(m, destination, source, statements, scope)) return false;
    return true;
}
