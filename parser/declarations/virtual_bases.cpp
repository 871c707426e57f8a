#include "parser/declarations/virtual_bases.h"

#include <algorithm>
#include <vector>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/vtable_slots.h"

namespace {

// Visits the base entries below `root` depth-first in declaration order (an
// entry before the bases of its class), with an explicit stack so that deep
// hierarchies do not exhaust the machine stack. `visit(entry, params)` gets
// the parameters of the class holding the entry and returns those of the
// entry's class. Only what leads to virtual bases is walked: the bases of a
// class without virtual-base entries are not visited. Entries naming `root`
// itself are skipped: a class never contains itself.
template <typename Params, typename Visit>
void WalkBaseEntries(SymbolRecord* root, const Params& rootParams, Visit visit) {
    struct Item {
        const BaseEntry* entry;
        Params params;
    };
    std::vector<Item> stack;
    auto pushBases = [&](const SymbolRecord* c, const Params& p) {
        if (c->virtualBaseEntryCount == 0) return;
        for (auto e = c->bases.rbegin(); e != c->bases.rend(); ++e)
            if (e->baseClass && e->baseClass != root) stack.push_back({&*e, p});
    };
    pushBases(root, rootParams);
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        pushBases(item.entry->baseClass, visit(*item.entry, item.params));
    }
}

// Slot and virtual-base positions of a class's blocks inside the complete object's.
struct BlockPositions {
    uint32_t slot;
    uint32_t virtualBase;
};

// Whether the path's slot copy at `slotPosition` is the one the virtual base's
// own sub-object reaches: its owner is the base, or the base lies at offset 0
// inside the owner.
bool QualifiesForMap(const SymbolRecord& cls, const SymbolRecord* base, uint32_t slotPosition) {
    if (base->slotCount == 0) return true;
    size_t index = static_cast<size_t>(cls.firstSlot) + slotPosition;
    if (index >= VtableSlotTable.size()) return false;
    const VtableSlot& slot = VtableSlotTable[index];
    const std::vector<SymbolRecord*>& path = slot.classPath;
    if (slot.ownerIndex < path.size() && path[slot.ownerIndex] == base) return true;
    size_t first = static_cast<size_t>(std::find(path.begin(), path.end(), base) - path.begin());
    return first < slot.ownerIndex && SumBaseOffsetsAlongPath(path, first, slot.ownerIndex) == 0;
}

SymbolRecord* SlotFunction(const SymbolRecord& cls, uint32_t position) {
    size_t index = static_cast<size_t>(cls.firstSlot) + position;
    return index < VtableSlotTable.size() ? VtableSlotTable[index].function : nullptr;
}

// 271 for each slot of `base` that the later path fills differently from the
// first. A pure function on the later path has no place of its own: the error
// is placed and named at the first path's function then.
ParseOutcome CompareFinalOverriders(const SymbolRecord& cls, const SymbolRecord* base,
                                    uint32_t firstPosition, uint32_t laterPosition) {
    for (uint32_t k = 0; k < base->slotCount; ++k) {
        SymbolRecord* first = SlotFunction(cls, firstPosition + k);
        SymbolRecord* later = SlotFunction(cls, laterPosition + k);
        if (first == later) continue;
        ErrorRecord error;
        SetErrorAtDefinition(error, kConflictingFinalOverriders, later ? *later : *first);
        error.relatedSymbol = first;
        if (ReportDiagnostic(error)) return ParseStop;
    }
    return ParseParsed;
}

}  // namespace

uint64_t PlaceVirtualBases(SymbolRecord* cls, VirtualBasePlacementMap& map, uint64_t current,
                           uint32_t slotOffset, uint32_t virtualBaseOffset) {
    if (!cls) return current;
    auto place = [&](const BaseEntry& e, const BlockPositions& p) {
        BlockPositions here{e.slotIndex + p.slot, e.virtualBaseIndex + p.virtualBase};
        if (!e.isVirtual) return here;
        auto placed = map.find(e.baseClass);
        uint64_t offset = placed != map.end() ? placed->second.offset : current;
        if (placed == map.end()) current += e.baseClass->sizeWithoutVirtualBases;
        map.insert({e.baseClass, {static_cast<uint32_t>(offset), here.slot, here.virtualBase}});
        return here;
    };
    WalkBaseEntries(cls, BlockPositions{slotOffset, virtualBaseOffset}, place);
    return current;
}

ParseOutcome BuildVirtualBaseMap(SymbolRecord& cls, const VirtualBasePlacementMap& map) {
    for (auto first = map.begin(); first != map.end();) {
        SymbolRecord* base = first->first;
        auto end = map.upper_bound(base);
        for (auto e = first; e != end; ++e)
            if (QualifiesForMap(cls, base, e->second.slotPosition))
                cls.virtualBaseMap.emplace(base, e->second);
        for (auto e = std::next(first); e != end && base->slotCount; ++e) {
            if (e->second.slotPosition == first->second.slotPosition) continue;
            ParseOutcome r = CompareFinalOverriders(cls, base, first->second.slotPosition,
                                                    e->second.slotPosition);
            if (r != ParseParsed) return r;
        }
        first = end;
    }
    return ParseParsed;
}

namespace {

// Where a sub-object's block lies and where the sub-object itself does.
struct SubObject {
    int32_t offset;
    uint32_t block;
};

}  // namespace

void FillVirtualBaseTable(SymbolRecord* cls, const VirtualBaseMap& map, int32_t subObjectOffset,
                          uint32_t blockIndex) {
    if (!cls) return;
    auto fill = [&](const BaseEntry& e, const SubObject& s) {
        uint32_t block = s.block + e.virtualBaseIndex;
        if (!e.isVirtual)
            return SubObject{s.offset + static_cast<int32_t>(e.offsetOrVirtualIndex), block};
        auto placed = map.find(e.baseClass);
        int32_t offset = placed != map.end() ? static_cast<int32_t>(placed->second.offset) : 0;
        size_t index = static_cast<size_t>(s.block) + e.offsetOrVirtualIndex;
        if (index < VirtualBaseTable.size()) VirtualBaseTable[index] = offset - s.offset;
        return SubObject{offset, block};
    };
    WalkBaseEntries(cls, SubObject{subObjectOffset, blockIndex}, fill);
}
