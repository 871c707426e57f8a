// Class completion's work on the virtual-function slot table.
#pragma once
#include "core/vtable_slots.h"

// The base-class slots a member function overrides go into its slot-position
// list; returns a base's virtual function of the same name and parameters
// whose return type or calling convention differs, else null.
SymbolRecord* FindOverriddenVirtualsInBases(SymbolRecord* function);
