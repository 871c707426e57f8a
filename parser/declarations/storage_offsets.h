// Where a variable or data member lives: its byte offset in its class, union
// or data section and, for a bit field, the mask of its bits.
#pragma once
#include <cstdint>

#include "core/type_desc.h"

struct SymbolRecord;

// The largest object, class or data section: sizes beyond it are refused
// (diagnostic 12), never wrapped.
constexpr uint64_t ObjectSizeLimit = 0x7FFFFFFF;

// SizeOfType (references as references) counted without wrapping: the leading
// array counts multiplied in 64 bits, so that a too large array shows as a size
// above ObjectSizeLimit.
uint64_t WideSizeOfType(const TypeDesc& type);

// Places a variable by its parent, storage section and type: a data member in
// its class (a union member at 0), a local object at -1 (the frame layout places
// it later), anything else in its section's counters; advances the counters.
// False when the place would grow beyond ObjectSizeLimit: nothing is placed or
// advanced then, and the caller refuses the declaration with diagnostic 12.
bool AssignStorageOffset(SymbolRecord& variable);
