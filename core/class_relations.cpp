#include "core/class_relations.h"

#include <algorithm>
#include <unordered_set>

#include "core/diagnostic_codes.h"
#include "core/type_queries.h"
#include "core/vtable_slots.h"

namespace {

// The base entry of `derived` that names `base`, or null.
const BaseEntry* FindBaseEntry(const SymbolRecord& derived, const SymbolRecord* base) {
    for (const BaseEntry& e : derived.bases)
        if (e.baseClass == base) return &e;
    return nullptr;
}

bool IsDirectBase(const SymbolRecord& derived, const SymbolRecord* base) {
    return FindBaseEntry(derived, base) != nullptr;
}

// Worsens the access by one step: private stays, protected wins over public.
void WorsenAccess(uint32_t& worst, uint32_t step) {
    if (step == AccessPrivate) worst = AccessPrivate;
    else if (step == AccessProtected && worst != AccessPrivate) worst = AccessProtected;
}

// The final check of both access rules: the scope's class is the naming class or a
// friend of it; protected access also from a class that has it as a direct base.
bool ScopeMayUse(SymbolRecord* scopeClass, SymbolRecord* scope, SymbolRecord* named,
                 uint32_t worst) {
    if ((scopeClass && scopeClass == named) || IsFriendOfClass(scope, named)) return true;
    if (worst == AccessPrivate) return false;
    BasePath empty;
    return scopeClass && FindBaseClassPath(named, scopeClass, &empty, nullptr, nullptr, nullptr) ==
                             UniqueBase;
}

// A using-declaration in `cls` of `member` whose stored path is [first, last).
SymbolRecord* FindUsingDeclarationOf(SymbolRecord& cls, const SymbolRecord* member,
                                     BasePath::const_iterator first,
                                     BasePath::const_iterator last) {
    for (SymbolRecord& child : cls.children) {
        if (child.kind != SymUsingDeclaration || UsingTarget(child) != member) continue;
        const BasePath& stored = child.recordList;
        if (stored.size() == static_cast<size_t>(last - first) &&
            std::equal(stored.begin(), stored.end(), first))
            return &child;
    }
    return nullptr;
}

// What a using-declaration in `cur` found on the way grants: 1 accessible, 0 not,
// -1 go on to the scope check with `worst`. The declaration makes the member a
// member of cur with the declaration's own access: in the naming class a
// private one is private there (open to its members and friends); in a base
// of the naming class a private one is closed, a protected one makes the
// member protected.
int UsingDeclarationAccess(SymbolRecord& cur, SymbolRecord& usingDecl, SymbolRecord* member,
                           bool inNamingClass, uint32_t& worst) {
    if (member->kind == SymFunctionTemplate || IsCallableSymbol(*member)) {
        // The declaration itself must have had access; hidden so it does not find itself.
        uint32_t kind = usingDecl.kind;
        usingDecl.kind = SymGlobalSpace;
        BasePath path = usingDecl.recordList;
        bool granted = CheckMemberAccess(&cur, member, path, &cur);
        usingDecl.kind = kind;
        if (!granted) return 0;
    }
    if (usingDecl.access == AccessPrivate && !inNamingClass) return 0;
    WorsenAccess(worst, usingDecl.access);
    return worst == AccessPublic ? 1 : -1;
}

// `seen` holds the classes already asked in this question: each is answered
// once, however many paths lead to it. A class asked again while its own answer
// is open counts as not needing construction there; one whose answer was false
// stays false, and a true answer ends the whole question.
bool NeedsConstruction(SymbolRecord* cls, std::unordered_set<const SymbolRecord*>& seen) {
    if (!cls || !seen.insert(cls).second) return false;
    std::string constructorName = GetTemplateBaseName(cls->name);
    if (LookupOwnName(constructorName.c_str(), cls)) return true;
    if (cls->unionFlag == 1) return false;
    for (const BaseEntry& e : cls->bases)
        if (NeedsConstruction(e.baseClass, seen)) return true;
    for (const SymbolRecord& child : cls->children) {
        // Static members (0x80) are not part of the object, whatever other flags are set.
        if (child.kind != SymVariable || (child.flags & FlagStatic) || IsFunctionType(child.type))
            continue;
        if (NeedsConstruction(GetClassOfType(child.type), seen)) return true;
    }
    return false;
}

}  // namespace

uint32_t FindBaseClassPath(SymbolRecord* a, SymbolRecord* b, const BasePath* given,
                           BasePath* path, SymbolRecord** virtualBase, uint32_t* virtualSteps) {
    if (virtualBase) *virtualBase = nullptr;
    if (virtualSteps) *virtualSteps = 0;
    if (!a || !b || EnsureClassInstantiated(b)) return NotABase;
    if (given) {
        const SymbolRecord* last = given->empty() ? a : given->back();
        return IsDirectBase(*b, last) ? UniqueBase : NotABase;
    }
    if (path) path->clear();
    // A class answers by itself when it is incomplete (not a base there) or has a
    // as a direct base (the first entry naming it).
    BaseGraphSearch search([a](SymbolRecord& c, BaseSearchAnswer& answer) {
        if (EnsureClassInstantiated(&c)) return true;
        const BaseEntry* direct = FindBaseEntry(c, a);
        if (!direct) return false;
        answer.hit = a;
        if (direct->isVirtual) {
            answer.virtualBase = a;
            answer.virtualSteps = 1;
        }
        return true;
    });
    const BaseSearchAnswer& answer = search.Search(b);
    if (answer.ambiguous) return AmbiguousBase;
    if (!answer.hit) return NotABase;
    if (path) search.AppendPath(b, *path);
    if (virtualBase) *virtualBase = answer.virtualBase;
    if (virtualSteps) *virtualSteps = answer.virtualSteps;
    return UniqueBase;
}

bool IsFriendOfClass(SymbolRecord* scope, SymbolRecord* cls) {
    if (!cls) return false;
    SymbolRecord* function = nullptr;
    SymbolRecord* enclosingClass = nullptr;
    for (SymbolRecord* s = scope; s; s = s->parent) {
        if (s->kind == SymClass) {
            enclosingClass = s;
            break;
        }
        if (s->kind == SymVariable) {
            if (function) break;  // a second function ends the walk
            function = s;
        }
    }
    for (FriendRecord& f : cls->friends) {
        if (!f.resolved) ResolveFriendRecord(f);
        if (f.resolved && (f.resolved == enclosingClass || f.resolved == function)) return true;
    }
    return false;
}

int32_t FindClassMemberByIndex(const SymbolRecord& cls, uint32_t n, TypeDesc* base,
                               SymbolRecord** member) {
    if (n < cls.bases.size()) {
        if (base) *base = MakeRecordType(cls.bases[n].baseClass);
        return -2;
    }
    n -= static_cast<uint32_t>(cls.bases.size());
    for (const SymbolRecord& child : cls.children) {
        if (!IsObjectSymbol(child)) continue;
        if (n-- == 0) {
            if (member) *member = const_cast<SymbolRecord*>(&child);
            return 0;
        }
    }
    return -1;
}

bool IsAbstractClass(const SymbolRecord& cls) {
    for (uint32_t i = 0; i < cls.slotCount; ++i) {
        size_t slot = static_cast<size_t>(cls.firstSlot) + i;
        if (slot >= VtableSlotTable.size()) break;
        if (!VtableSlotTable[slot].function) return true;
    }
    return false;
}

bool CheckAccessFromContext(SymbolRecord* base, SymbolRecord* derived, const BasePath& path,
                            SymbolRecord* scope) {
    if (!base || !derived) return false;
    // The derivation chain from the base up to the derived class.
    BasePath chain;
    chain.push_back(base);
    chain.insert(chain.end(), path.begin(), path.end());
    chain.push_back(derived);
    uint32_t worst = AccessPublic;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        // A private step is acceptable only as the last one, into the derived class.
        if (i > 0 && worst == AccessPrivate) return false;
        const BaseEntry* e = FindBaseEntry(*chain[i + 1], chain[i]);
        if (!e) return false;
        WorsenAccess(worst, e->access);
    }
    if (worst == AccessPublic) return true;
    return ScopeMayUse(GetEnclosingClass(scope, nullptr), scope, derived, worst);
}

bool CheckMemberAccess(SymbolRecord* cls, SymbolRecord* member, const BasePath& path,
                       SymbolRecord* scope) {
    if (!cls || !member) return false;
    uint32_t worst = AccessPublic;
    if (member->parent == cls) {
        worst = member->access;
        if (worst == AccessPublic) return true;
    } else {
        // The holder, then the intermediate classes up to a direct base of cls.
        BasePath chain;
        chain.push_back(member->parent);
        chain.insert(chain.end(), path.begin(), path.end());
        SymbolRecord* cur = cls;
        bool ended = false;
        for (size_t p = chain.size(); p > 0; --p) {
            // A using-declaration in cur stands for the member with its own access,
            // in place of the steps below it.
            if (SymbolRecord* u =
                    FindUsingDeclarationOf(*cur, member, chain.begin() + 1, chain.begin() + p)) {
                int granted = UsingDeclarationAccess(*cur, *u, member, cur == cls, worst);
                if (granted >= 0) return granted == 1;
                ended = true;
                break;
            }
            SymbolRecord* next = chain[p - 1];
            const BaseEntry* e = FindBaseEntry(*cur, next);
            if (!e) return false;
            if (e->access == AccessPrivate) {
                if (cur != cls) return false;
                worst = AccessPrivate;
            } else {
                WorsenAccess(worst, e->access);
            }
            cur = next;
        }
        if (!ended) {
            if (member->access == AccessPrivate) return false;
            WorsenAccess(worst, member->access);
            if (worst == AccessPublic) return true;
        }
    }
    SymbolRecord* scopeClass =
        scope && scope->kind == SymClass ? scope : GetEnclosingClass(scope, nullptr);
    return ScopeMayUse(scopeClass, scope, cls, worst);
}

bool ClassNeedsConstruction(SymbolRecord* cls) {
    if (!cls) return false;
    std::unordered_set<const SymbolRecord*> seen;
    return NeedsConstruction(cls, seen);
}

bool IsNameOfClassOrBase(const std::string& name, SymbolRecord* record, ErrorRecord& error) {
    if (!record || record->kind != SymClass) return false;
    if (NamesMatchIgnoringTilde(record->name, name)) {
        error.code = kMemberNamedAsClass;
        return true;
    }
    for (const BaseEntry& e : record->bases) {
        if (e.baseClass && NamesMatchIgnoringTilde(e.baseClass->name, name)) {
            error.code = kMemberNamedAsBase;
            error.secondText = e.baseClass->name;
            error.relatedSymbol = record;
            return true;
        }
    }
    return false;
}

void ResolveFriendRecord(FriendRecord& f) {
    if (f.resolved || !f.scope) return;
    SymbolRecord* found = LookupOwnName(f.name.c_str(), f.scope);
    if (!found) return;
    if (f.kind == FriendFunction) {
        if (found->kind != SymVariable || !IsFunctionType(found->type)) return;
        uint32_t constBit = f.functionModifier.argument.word & ConstMemberFunctionBit;
        for (SymbolRecord* r = found; r; r = FindMemberNodeByName(*r)) {
            if (r->kind != SymVariable || !IsFunctionType(r->type)) continue;
            const TypeModifier& fn = r->type.modifiers[0];
            if ((fn.argument.word & ConstMemberFunctionBit) != constBit) continue;
            if (!CompareParameterLists(fn.parameters, f.functionModifier.parameters)) continue;
            f.functionModifier.parameters.clear();
            f.name.clear();
            f.resolved = r;
            return;
        }
        return;
    }
    if (found->kind == SymClass) {
        f.name.clear();
        f.resolved = found;
    }
}
