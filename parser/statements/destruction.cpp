// Destruction of objects: the destructor call of one object (an element loop
// for an array), and the epilogue of a destructor, which destroys after the
// destructor's own statements the members in declaration order, then the
// non-virtual bases in declaration order, then (only when the destructor is
// given VirtualBaseFlag 1) the virtual bases.
#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/operator_codes.h"
#include "core/statement_records.h"
#include "core/type_queries.h"
#include "parser/statements/element_loops.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/statement_services.h"

namespace {

bool DestroyVirtualBases(SymbolRecord* cls, const ExprNode& self, SymbolRecord* destructor,
                         ErrorRecord& error, std::vector<ExprNode>& statements) {
    ExprNode block;
    block.kind = StmtVirtualBaseBlock;
    for (const auto& v : cls->virtualBaseMap) {
        auto destroy = [&](ExprNode& part, ExprNode&) {
            // Called directly: through the table a virtual destructor would
            // reach the complete object's destructor, which is running.
            if (part.valueClass == ValueOperator && part.value.u32 == OpCast)
                part.count.word &= ~0xFFu;
            return BuildDestructorCall(part, error, block.children, destructor, 0, 1);
        };
        if (!BuildOnVirtualBase(self, nullptr, v.first, nullptr, &error, block.children, destroy))
            return false;
    }
    if (!block.children.empty()) statements.push_back(std::move(block));
    return true;
}

bool DestroyParts(SymbolRecord* cls, SymbolRecord* destructor, ErrorRecord& error,
                  std::vector<ExprNode>& statements) {
    ExprNode self = MakeThisObject(cls);
    for (SymbolRecord* m : DataMembersOf(cls)) {
        ExprNode member = MakeMemberSelection(self, m);
        if (!BuildDestructorCall(member, error, statements, destructor, 1, 0)) return false;
    }
    for (const BaseEntry& e : cls->bases) {
        if (e.isVirtual || !e.baseClass || e.baseClass == cls) continue;
        ExprNode base = MakeBaseSubObject(self, e.baseClass);
        if (!BuildDestructorCall(base, error, statements, destructor, 0, 0)) return false;
    }
    return DestroyVirtualBases(cls, self, destructor, error, statements);
}

}  // namespace

bool BuildDestructorCall(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>& statements,
                         SymbolRecord* scope, uint8_t virtualBaseFlag, uint8_t privateOnly) {
    SymbolRecord* cls = GetClassOfType(object.type);
    if (!cls)
        return !IsArrayType(object.type) || BuildArrayDestruction(object, scope, statements, error);
    SymbolRecord* destructor = FindChildRecordInList(*cls);
    if (!destructor) return true;
    bool accessible = privateOnly ? destructor->access != AccessPrivate
                                  : CheckMemberAccess(cls, destructor, BasePath{}, scope);
    if (!accessible) return RefuseWith(&error, kDestructorNotPublic, cls);
    std::vector<ExprNode> none;
    statements.push_back(MakeLifetimeCall(destructor, object, virtualBaseFlag, none));
    return true;
}

bool BuildDestructorEpilogue(SymbolRecord* destructor, ErrorRecord& error,
                             FunctionBodyRecord& body) {
    SymbolRecord* cls = destructor ? destructor->parent : nullptr;
    if (!cls || cls->kind != SymClass) return true;
    size_t before = body.statements.size();
    bool built = DestroyParts(cls, destructor, error, body.statements);
    for (size_t i = before; i < body.statements.size(); ++i)
        SetNodePosition(body.statements[i], 0, 0);
    return built;
}
