// The relocation pass: after all code of a unit exists, turns every reference
// to an area of the unit into a reference to one of the four sections of the
// target file, resolves references to symbols the unit defines, and makes the
// references to symbols it does not define external references.
#pragma once
#include <cstdint>
#include <vector>

#include "core/relocation_areas.h"
#include "core/virtual_base_table.h"

struct SymbolRecord;

// Relocation areas beyond the code, the pools' two (codegen/literal_pools.h),
// the writable and zero-filled data (areas 2 and 3, kept as they are) and the
// images code generation addresses (core/relocation_areas.h: 7, 8 and 9).
constexpr uint32_t ReadOnlyDataArea = 4;
constexpr uint32_t StaticGuardBitsSecondArea = 10;
constexpr uint32_t LastRelocationArea = 10;

// A field that refers to an external symbol: it holds the symbol's 1-based
// index (bit 31 set when relative); `value` is what it held before.
struct ExternalReference {
    uint32_t position;  // offset of the field in its location
    uint32_t location;  // RelocInCodeArea or RelocInVtableSlotImage
    uint32_t value;     // the addend
};

// Bit 31 of an external reference's field: the reference is relative.
constexpr uint32_t ExternalRelativeBit = 0x80000000u;

// Where the read-only data begins inside the read-only image: after the slot
// image, the virtual-base table and the floating constants.
uint32_t ReadOnlyDataStart(uint32_t slotImageWords);

// The address the target file gives a defined symbol: a code position, or an
// offset from the start of the symbol's section (section 4: of the whole
// read-only image, not of the read-only data inside it).
uint32_t SectionAddressOf(const SymbolRecord& symbol, uint32_t slotImageWords);

// True for a label or a function: its address is a code position.
bool SymbolCountsAsCode(const SymbolRecord& symbol);

// Patches the code temporary file and `slotImage`, reduces RelocationRecords to
// the absolute references to sections 1 to 4 and fills the two external lists
// (handed over empty). False after reporting the first error (191, 192, or
// 199 for an 8-bit reference to an undefined symbol or out of range).
bool ResolveRelocations(std::vector<uint32_t>& slotImage,
                        std::vector<SymbolRecord*>& externalSymbols,
                        std::vector<ExternalReference>& externalReferences);
