// Default initialisation of an object for which no constructor of its own
// class is called: the default constructors of its virtual bases (for a
// complete object or inside a constructor), its bases and its members, in
// that order, with the explicitly initialised parts of a constructor's
// initialiser list placed first in each group.
#include <algorithm>

#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/statement_records.h"
#include "core/type_queries.h"
#include "parser/statements/element_loops.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/lifetime_parts.h"
#include "parser/statements/statement_services.h"

namespace {

// A null list means that no initialiser list applies, so no part counts as named.
bool Named(const std::vector<SymbolRecord*>* names, SymbolRecord* r) {
    return names && std::find(names->begin(), names->end(), r) != names->end();
}

// The nodes are copied, not moved, so the caller's group stays intact.
void AppendAll(std::vector<ExprNode>* from, std::vector<ExprNode>& to) {
    if (from)
        for (ExprNode& n : *from) to.push_back(n);
}

// What InitialiseVariable is given besides the object.
struct Initialisation {
    // The pointers may be null, as they are for each part that DefaultConstructPart expands; a
    // group is used only when its list of names is present too. `cls` is never null, because
    // InitialiseVariable turns away objects of no class type first.
    ErrorRecord& error;
    std::vector<ExprNode>& statements;
    std::vector<ExprNode>* virtualBaseInits;
    std::vector<ExprNode>* baseInits;
    std::vector<ExprNode>* memberInits;
    std::vector<SymbolRecord*>* namedBases;
    std::vector<SymbolRecord*>* namedMembers;
    SymbolRecord* cls;
};

// An object of no class type may stay uninitialised unless it is a reference
// or const; an array's elements are default-constructed.
bool InitialiseNonClass(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>& statements,
                        SymbolRecord* scope) {
    // Arrays leave before the const test, so an array of const elements is judged by
    // BuildArrayMemberConstruction alone.
    if (IsArrayType(object.type))
        return BuildArrayMemberConstruction(object, statements, error, scope);
    if (IsReferenceType(object.type)) return RefuseWith(&error, kUninitialisedReference, nullptr);
    if (GetObjectCvQualifier(object.type) == 1)
        return RefuseWith(&error, kUninitialisedConst, nullptr);
    return true;
}

// `t` receives the calls: the ordinary statements for a complete object, or the children of a
// separate block node inside a constructor. On failure the nodes already added stay in it.
bool InitialiseVirtualBases(const ExprNode& object, Initialisation& s, std::vector<ExprNode>& t) {
    if (s.namedBases) AppendAll(s.virtualBaseInits, t);
    for (const auto& v : s.cls->virtualBaseMap) {
        if (Named(s.namedBases, v.first)) continue;
        // BuildOnVirtualBase works out where the base lies and hands it in as `part`; the callback
        // only adds the construction for it.
        auto construct = [&](ExprNode& part, ExprNode&) {
            return DefaultConstructPart(part, v.first, PartKind::VirtualBase, t, s.error, s.cls);
        };
        if (!BuildOnVirtualBase(object, nullptr, v.first, s.cls, &s.error, t, construct))
            return false;
    }
    return true;
}

bool InitialiseBases(const ExprNode& object, Initialisation& s) {
    if (s.namedBases) AppendAll(s.baseInits, s.statements);
    for (const BaseEntry& e : s.cls->bases) {
        // Virtual bases are left to InitialiseVirtualBases. The comparison with the class itself
        // prevents endless recursion through DefaultConstructPart and back.
        if (e.isVirtual || !e.baseClass || e.baseClass == s.cls || Named(s.namedBases, e.baseClass))
            continue;
        ExprNode part = MakeBaseSubObject(object, e.baseClass);
        if (!DefaultConstructPart(part, e.baseClass, PartKind::Base, s.statements, s.error, s.cls))
            return false;
    }
    return true;
}

bool InitialiseMembers(const ExprNode& object, Initialisation& s) {
    if (s.namedMembers) AppendAll(s.memberInits, s.statements);
    for (SymbolRecord* m : DataMembersOf(s.cls)) {
        if (Named(s.namedMembers, m)) continue;
        ExprNode part = MakeMemberSelection(object, m);
        // GetClassOfType gives null for a member such as "int n", which then ends in
        // InitialiseNonClass and adds no statement, while a reference member that the initialiser
        // list does not name makes the whole construction fail there.
        if (!DefaultConstructPart(part, GetClassOfType(m->type), PartKind::Member, s.statements,
                                  s.error, s.cls))
            return false;
    }
    return true;
}

}  // namespace

// A virtual base is built by the class of the complete object, which need not derive from it
// directly, so a protected function is enough and only a private one is refused. Other parts go
// through the ordinary access check from `scope`.
bool PartFunctionAccessible(SymbolRecord* cls, SymbolRecord* function, PartKind kind,
                            SymbolRecord* scope) {
    if (kind == PartKind::VirtualBase) return function->access != AccessPrivate;
    return CheckMemberAccess(cls, function, BasePath{}, scope);
}

// Works in mutual recursion with InitialiseVariable: a part whose class declares no constructor is
// expanded in place into its own bases and members. For "struct P { Q q; int n; };", where only Q
// has a default constructor, a part of type P yields a single call, that of Q's constructor on
// `q`.
bool DefaultConstructPart(ExprNode& part, SymbolRecord* cls, PartKind kind,
                          std::vector<ExprNode>& statements, ErrorRecord& error,
                          SymbolRecord* scope) {
    uint32_t mode = kind == PartKind::Member ? 2 : 0;
    if (!cls) return InitialiseVariable(part, error, statements, 0, 0, 0, 0, 0, scope, mode);
    std::vector<ExprNode> arguments;
    SymbolRecord* constructor = nullptr;
    // Declaring no constructor at all is fine and leads to expansion; having constructors but none
    // callable without arguments is an error, as is having several that are.
    switch (DefaultConstructorOf(cls, arguments, &constructor)) {
        case NoConstructorDeclared:
            return InitialiseVariable(part, error, statements, 0, 0, 0, 0, 0, scope, mode);
        case NoDefaultConstructor:
            return RefuseWith(&error, kNoDefaultConstructor, cls);
        case SeveralDefaultConstructors:
            return RefuseWith(&error, kAmbiguousDefaultConstructor, cls);
        default:
            break;
    }
    if (!PartFunctionAccessible(cls, constructor, kind, scope))
        return RefuseWith(&error, kConstructorNotPublic, cls);
    statements.push_back(MakeLifetimeCall(constructor, part, PartFlag(kind), arguments));
    return true;
}

// `mode` decides about virtual bases: 2 adds their construction directly, 1 gathers it in a
// StmtVirtualBaseBlock, and 0 leaves them out, as for a base part. When the result is false,
// `statements` may already hold nodes for earlier parts.
bool InitialiseVariable(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>& statements,
                        std::vector<ExprNode>* virtualBaseInits, std::vector<ExprNode>* baseInits,
                        std::vector<ExprNode>* memberInits, std::vector<SymbolRecord*>* namedBases,
                        std::vector<SymbolRecord*>* namedMembers, SymbolRecord* scope,
                        uint32_t mode) {
    SymbolRecord* cls = GetClassOfType(object.type);
    if (!cls) return InitialiseNonClass(object, error, statements, scope);
    Initialisation s{error,       statements, virtualBaseInits, baseInits,
                     memberInits, namedBases, namedMembers,     cls};
    if (mode == 2 && !InitialiseVirtualBases(object, s, statements)) return false;
    if (mode == 1) {
        ExprNode block;
        block.kind = StmtVirtualBaseBlock;
        bool built = InitialiseVirtualBases(object, s, block.children);
        // A class without virtual bases leaves no empty block behind. The push comes before the
        // test of `built`, so a partly filled block is kept on failure as well.
        if (!block.children.empty()) statements.push_back(std::move(block));
        if (!built) return false;
    }
    // The short circuit keeps the order, bases before members, and skips the members once a base
    // has failed, so the first error is the one that remains.
    return InitialiseBases(object, s) && InitialiseMembers(object, s);
}
