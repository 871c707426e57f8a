#include "parser/declarations/vtable_slots.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/name_lookup.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/type_comparison.h"

namespace {

// One class to search, with where its block lies in the function's class.
struct SlotSearch {
    SymbolRecord* cls;
    int64_t offset;
    int64_t secondOffset;  // -1: no second copy
};

// What a class's own members give: the member the function overrides, or a
// conflicting virtual function.
struct OwnMatch {
    SymbolRecord* overridden = nullptr;
    SymbolRecord* conflict = nullptr;
};

// The member of `cls` that `function` overrides: its destructor for a
// destructor, else the first function of the same name and parameters.
OwnMatch MatchOwnMember(SymbolRecord* function, SymbolRecord* cls) {
    OwnMatch m;
    if (!function->name.empty() && function->name[0] == '~') {
        m.overridden = FindChildRecordInList(*cls);
        return m;
    }
    SymbolRecord* found = LookupOwnName(function->name.c_str(), cls);
    if (!found) return m;
    for (SymbolRecord* r : SameNamedRecordsFrom(*found)) {
        if (r->kind != SymVariable || !IsFunctionType(r->type)) {
            if (r == found) break;
            continue;
        }
        uint32_t d = CompareFunctionSignatures(r->type, function->type);
        if (d == SignaturesIdentical) {
            m.overridden = r;
            break;
        }
        if (d == SignatureParametersDiffer) continue;
        if (r->flags & FlagVirtual) m.conflict = r;
        break;
    }
    return m;
}

// The function's slot-position list, each position entered once. Short lists
// are searched; long ones (the copies of virtual bases' blocks double with
// every level) get a set.
struct PositionList {
    static constexpr size_t SearchedLength = 16;
    std::vector<uint32_t>& positions;
    std::unordered_set<uint32_t> entered;

    explicit PositionList(std::vector<uint32_t>& list) : positions(list) {}
    void Append(int64_t position) {
        uint32_t p = static_cast<uint32_t>(position);
        if (positions.size() < SearchedLength) {
            if (std::find(positions.begin(), positions.end(), p) == positions.end())
                positions.push_back(p);
            return;
        }
        if (entered.empty()) entered.insert(positions.begin(), positions.end());
        if (entered.insert(p).second) positions.push_back(p);
    }
};

// A virtual member's slots, seen from the function's class.
void AddOverriddenSlots(PositionList& list, const SymbolRecord* member, const SlotSearch& s) {
    if (!member || !(member->flags & FlagVirtual)) return;
    for (uint32_t p : member->slotPositions) {
        if (s.secondOffset != -1) list.Append(p + s.secondOffset);
        list.Append(p + s.offset);
    }
}

int64_t Shifted(int32_t index, int64_t by) { return index == -1 ? -1 : index + by; }

}  // namespace

SymbolRecord* FindOverriddenVirtuals(SymbolRecord* function, SymbolRecord* cls, int64_t offset,
                                     int64_t secondOffset) {
    if (!function || !cls || !cls->slotCount) return nullptr;
    // Depth first in the order of the recursive rule: a class, then for each
    // base its second-copy search before its first-copy search.
    PositionList list(function->slotPositions);
    std::vector<SlotSearch> stack{{cls, offset, secondOffset}};
    while (!stack.empty()) {
        SlotSearch s = stack.back();
        stack.pop_back();
        OwnMatch m = MatchOwnMember(function, s.cls);
        if (m.conflict) return m.conflict;
        AddOverriddenSlots(list, m.overridden, s);
        for (auto e = s.cls->bases.rbegin(); e != s.cls->bases.rend(); ++e) {
            // A class without slots has no virtual function to override or clash with.
            if (!e->baseClass || e->baseClass == function->parent || !e->baseClass->slotCount)
                continue;
            stack.push_back({e->baseClass, e->slotIndex + s.offset,
                             Shifted(e->primarySlotIndex, s.offset)});
            if (s.secondOffset != -1)
                stack.push_back({e->baseClass, e->slotIndex + s.secondOffset,
                                 Shifted(e->primarySlotIndex, s.secondOffset)});
        }
    }
    return nullptr;
}

SymbolRecord* FindOverriddenVirtualsInBases(SymbolRecord* function) {
    if (!function || !function->parent) return nullptr;
    for (const BaseEntry& e : function->parent->bases) {
        SymbolRecord* conflict =
            FindOverriddenVirtuals(function, e.baseClass, e.slotIndex, e.primarySlotIndex);
        if (conflict) return conflict;
    }
    return nullptr;
}
