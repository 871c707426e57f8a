// The end of a unit: the global construction and destruction entry functions,
// on-demand compilation of everything they reach, the slot image with its
// this-adjusting thunks, the relocation pass and the target file.
#pragma once
#include <cstdint>
#include <vector>

#include "core/type_desc.h"

struct SymbolRecord;

// Internal names of the four entry records.
extern const char* const ConstructionEntryName;          // "`全局變量構造入口"
extern const char* const ExternalConstructionEntryName;  // "`外部全局變量構造入口"
extern const char* const DestructionEntryName;           // "`全局變量析構入口"
extern const char* const ExternalDestructionEntryName;   // "`外部全局變量析構入口"

// The type of a _cdecl function without parameters returning void.
TypeDesc MakeVoidFunctionType();

// Runs the end-of-unit steps. True when the unit ended (with or without
// errors), false when the host asked to stop. Nothing is generated for a unit
// with counted errors.
bool RunEndOfUnitSteps();

// The slot image of the VtableSlotTable: 0 for a slot without implementation,
// the position of a thunk for a slot implemented in another sub-object (the
// thunk assembled here), else 0 with a relocation to the function. False
// after reporting 191.
bool BuildVtableSlotImage(std::vector<uint32_t>& image);
