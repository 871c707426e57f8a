// The virtual-function slot table that class completion fills: each class owns
// the range from its first slot for its slot count.
#pragma once
#include <cstdint>
#include <vector>

struct SymbolRecord;

struct VtableSlot {
    SymbolRecord* function = nullptr;  // null for a pure virtual function
    // the class that introduced the slot, then every class it was copied into,
    // ending with the class that owns this copy
    std::vector<SymbolRecord*> classPath;
    uint32_t ownerIndex = 0;  // class-path index of the sub-object `this` points at
};

extern std::vector<VtableSlot> VtableSlotTable;

// Empties the slot table.
void ResetVtableSlots();
