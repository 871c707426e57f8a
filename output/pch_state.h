// The globals a precompiled header saves and restores as plain words, in the
// order the file holds them.
#pragma once
#include <array>
#include <cstdint>

#include "output/pch_layout.h"

struct SymbolRecord;

// The counters: anonymous names, labels, static-local guard bits, then size and
// bit cursor of the zero-filled, the writable and the read-only section, and
// the code position.
std::array<uint32_t*, PchCounterCount> PchCounters();
// The fixed references: the global construction and destruction entries (null
// entries: this compile keeps no such records before its end), the default
// operator new and delete, and main.
std::array<SymbolRecord**, PchFixedReferenceCount> PchFixedReferences();
