// Class completion's work on the virtual-function slot table.
#pragma once
#include <cstdint>

#include "core/vtable_slots.h"

// The base-class slots a member function overrides go into its slot-position
// list; returns a base's virtual function of the same name and parameters
// whose return type or calling convention differs, else null.
SymbolRecord* FindOverriddenVirtualsInBases(SymbolRecord* function);

// The slots of class `cls` and of its bases that `function` overrides, with
// `cls`'s block at `offset` (and at `secondOffset` too unless it is -1) of the
// function's class, are appended to the function's slot-position list (each
// once); returns the first conflicting virtual function met, else null.
SymbolRecord* FindOverriddenVirtuals(SymbolRecord* function, SymbolRecord* cls, int64_t offset,
                                     int64_t secondOffset);
