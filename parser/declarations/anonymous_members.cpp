// Anonymous struct and union members: the members of a class defined without
// a name inside another class become members of that class, placed after the
// members it has so far (a union's members all at its start).
#include <iterator>

#include "core/type_queries.h"
#include "parser/declarations/class_parser.h"

namespace {

int32_t RoundUpToWord(int32_t size) { return size < 0 ? 0 : (size + 3) & ~3; }

}  // namespace

void HoistAnonymousMembers(SymbolRecord& anon, SymbolRecord& scope) {
    // A table pointer at the start of the anonymous class does not come along.
    const int32_t adjustment = anon.slotCount ? 4 : 0;
    const bool intoUnion = scope.unionFlag == 1;
    if (!intoUnion) scope.address = RoundUpToWord(scope.address);
    const int32_t base = intoUnion ? 0 : scope.address;

    for (auto it = anon.children.begin(); it != anon.children.end();) {
        auto next = std::next(it);
        if (it->kind == SymVariable) {
            if (IsObjectSymbol(*it)) it->address = it->address - adjustment + base;
            MoveChildRecord(anon, it, scope);
        }
        it = next;
    }

    const int32_t anonSize = anon.address < 0 ? 0 : anon.address;
    if (!intoUnion) scope.address += anonSize;
    else if (anonSize > scope.address) scope.address = anonSize;
}
