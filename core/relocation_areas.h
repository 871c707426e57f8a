// The relocation areas that code generation addresses and the relocation pass
// places: the images the unit builds beside its code and data.
#pragma once
#include <cstdint>

// The target file's sections; a variable's section word holds one (0 while it
// has none: a local, a member, or a variable only declared).
enum SectionNumber : uint32_t {
    SectionCode = 1,
    SectionWritableData = 2,
    SectionZeroFilled = 3,
    SectionReadOnlyImage = 4,
};

// The image of the virtual-function slots (tables), placed in the read-only image.
constexpr uint32_t VtableSlotImageArea = 7;
// The guard bits of static locals with dynamic initialisation.
constexpr uint32_t StaticGuardBitsArea = 8;
// The virtual-base table's image: codegen addresses the table through it and
// the relocation pass places it in the read-only image after the slots.
constexpr uint32_t VirtualBaseTableArea = 9;
