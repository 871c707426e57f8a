// Questions about classes that depend on their inheritance graph and on access:
// base paths, friendship, member and base access, abstractness, construction,
// and member names that clash with the class or a base.
#pragma once
#include <cstdint>
#include <string>

#include "core/error_record.h"
#include "core/name_lookup.h"
#include "core/symbol_record.h"

// What FindBaseClassPath answers.
enum BaseRelation : uint32_t { NotABase = 0, UniqueBase = 1, AmbiguousBase = 2 };

// Whether class a is a base of class b: along one path (1), along paths not all
// through one virtual base (2), or not at all (0). With `given` nothing is
// searched: only whether its last class (a when it is empty) is a direct base of b.
uint32_t FindBaseClassPath(SymbolRecord* a, SymbolRecord* b, const BasePath* given,
                           BasePath* path, SymbolRecord** virtualBase, uint32_t* virtualSteps);
// FindBaseClassPath searching the bases, without and with the path it found.
inline uint32_t BaseRelationOf(SymbolRecord* a, SymbolRecord* b) {
    return FindBaseClassPath(a, b, nullptr, nullptr, nullptr, nullptr);
}
inline uint32_t FindBasePath(SymbolRecord* a, SymbolRecord* b, BasePath& path) {
    return FindBaseClassPath(a, b, nullptr, &path, nullptr, nullptr);
}
// The function or class around the scope is named by one of the class's friends.
bool IsFriendOfClass(SymbolRecord* scope, SymbolRecord* cls);
// Some slot of the class's range of the slot table holds no function.
bool IsAbstractClass(const SymbolRecord& cls);
// The n-th position of a class as the debugger numbers them (from 0): its base
// entries first, then its non-static data members in list order. -2: a base,
// whose type (the class, no modifiers) goes into *base; 0: a data member, into
// *member; -1: n is past the end.
int32_t FindClassMemberByIndex(const SymbolRecord& cls, uint32_t n, TypeDesc* base,
                               SymbolRecord** member);
// The conversion from `derived` to `base` along `path` is accessible from the scope.
bool CheckAccessFromContext(SymbolRecord* base, SymbolRecord* derived, const BasePath& path,
                            SymbolRecord* scope);
// The member, named through `cls` along `path`, is accessible from the scope.
bool CheckMemberAccess(SymbolRecord* cls, SymbolRecord* member, const BasePath& path,
                       SymbolRecord* scope);
// Objects of the class need construction: a constructor, or (not a union) a base or
// a non-static data member of class type that needs it.
bool ClassNeedsConstruction(SymbolRecord* cls);
// A member called `name` would clash with the class's name (code 41 stored) or with a
// direct base's name (code 45, the base's name second, the class related). The
// caller sets position and first text.
bool IsNameOfClassOrBase(const std::string& name, SymbolRecord* record, ErrorRecord& error);
// Resolves an unresolved friend in its scope's own members; nothing when no match.
void ResolveFriendRecord(FriendRecord& friendRecord);
