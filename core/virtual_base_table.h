// The virtual-base table that class completion fills: each class owns the
// range from its first virtual-base entry for its virtual-base entry count;
// each entry is a virtual base's offset from the sub-object whose table
// pointer leads to the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/relocation_areas.h"

struct SymbolRecord;


extern std::vector<int32_t> VirtualBaseTable;

// Empties the virtual-base table.
void ResetVirtualBaseTable();

// The offset of the sub-object of path[i] inside path[j], where each class of
// the path is a direct base of the next one (a slot's class path). A virtual
// step ends the sum with the virtual base's offset in path[j]'s virtual-base
// map (0 when it has none); 0 when i >= j or the path does not hold.
int32_t SumBaseOffsetsAlongPath(const std::vector<SymbolRecord*>& path, size_t i, size_t j);
