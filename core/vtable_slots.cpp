/*
 * Defines the shared virtual-function slot table and its reset.
 */
#include "core/vtable_slots.h"

std::vector<VtableSlot> VtableSlotTable;

void ResetVtableSlots() { VtableSlotTable.clear(); }
