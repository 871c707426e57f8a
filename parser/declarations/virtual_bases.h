// Virtual bases of a class being completed: their placement after the
// non-virtual part, the class's virtual-base map (with the check that every
// path to a virtual base calls the same functions) and its block of the
// virtual-base table.
#pragma once
#include <cstdint>
#include <map>

#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/virtual_base_table.h"

// One entry per path by which a virtual base is reached; the entries of one
// base keep the order in which the paths were met.
using VirtualBasePlacementMap = std::multimap<SymbolRecord*, VirtualBasePlacement>;
// A class's virtual-base map: one placement per distinct virtual base.
using VirtualBaseMap = std::map<SymbolRecord*, VirtualBasePlacement>;

// Walks the bases of `cls` depth-first in declaration order, placing each
// virtual base when first met at `current` (growing it by the base's size
// without virtual bases) and recording every path to it with its slot and
// virtual-base positions (offset by `slotOffset` and `virtualBaseOffset`).
// Returns the new current offset; a base entry naming `cls` itself is skipped.
uint64_t PlaceVirtualBases(SymbolRecord* cls, VirtualBasePlacementMap& map, uint64_t current,
                           uint32_t slotOffset, uint32_t virtualBaseOffset);

// Builds the virtual-base map of `cls` from its placements: per virtual base
// the first path whose slot copy belongs to that base. Reports 271 for every
// slot that a later path fills with another function than the first path.
// 0, or -1 when the host asked to stop.
ParseOutcome BuildVirtualBaseMap(SymbolRecord& cls, const VirtualBasePlacementMap& map);

// Writes, at `blockIndex` plus each direct virtual base's index, that base's
// offset (from `map`, the complete object's virtual-base map) measured from
// the sub-object of `cls` at `subObjectOffset`, and does the same for the
// blocks of the bases inside. Entries outside the table are never written.
void FillVirtualBaseTable(SymbolRecord* cls, const VirtualBaseMap& map, int32_t subObjectOffset,
                          uint32_t blockIndex);
