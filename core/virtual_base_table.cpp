/*
 * Holds the shared virtual-base offset table and finds where a base sub-object lies in a derived
 * object by adding direct-base offsets along a class path.
 */
#include "core/virtual_base_table.h"

#include "core/symbol_record.h"

std::vector<int32_t> VirtualBaseTable;

void ResetVirtualBaseTable() { VirtualBaseTable.clear(); }

namespace {

// The entry of `derived` that names `base` directly, or null.
const BaseEntry* DirectBaseEntry(const SymbolRecord* derived, const SymbolRecord* base) {
    if (!derived) return nullptr;
    for (const BaseEntry& e : derived->bases)
        if (e.baseClass == base) return &e;
    return nullptr;
}

}  // namespace

int32_t SumBaseOffsetsAlongPath(const std::vector<SymbolRecord*>& path, size_t i, size_t j) {
    if (j >= path.size() || !path[j]) return 0;
    uint32_t sum = 0;
    // With path[0] at 4 in path[1] and path[1] at 8 in path[2], going from 0 to 2 gives 12.
    for (; i < j; ++i) {
        const BaseEntry* e = DirectBaseEntry(path[i + 1], path[i]);
        if (!e) return 0;
        if (e->isVirtual) {
            // The map offset is already relative to path[j], so the remaining steps are skipped.
            const auto& map = path[j]->virtualBaseMap;
            auto found = map.find(path[i]);
            return static_cast<int32_t>(sum + (found == map.end() ? 0 : found->second.offset));
        }
        sum += e->offsetOrVirtualIndex;
    }
    return static_cast<int32_t>(sum);
}
