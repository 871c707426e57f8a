#include "parser/declarations/storage_offsets.h"

#include <cstdlib>

#include "core/relocation_areas.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/storage.h"

namespace {

// The size and free-bits counters of one place.
struct StorageCounters {
    uint32_t& size;
    uint32_t& freeBits;
};

// The data-section counters by section number: writable, zero-filled, any
// other read-only.
StorageCounters SectionCounters(uint32_t section) {
    switch (section) {
    case SectionWritableData:
        return {Storage.WritableDataSize, Storage.WritableDataFreeBits};
    case SectionZeroFilled:
        return {Storage.ZeroFilledDataSize, Storage.ZeroFilledDataFreeBits};
    default:
        return {Storage.ReadOnlyDataSize, Storage.ReadOnlyDataFreeBits};
    }
}

// A class's counters are its address word (size so far; an unplaced class
// starts at 0) and its free bits of the current bit-field unit.
StorageCounters ClassCounters(SymbolRecord& cls) {
    if (cls.address < 0) cls.address = 0;
    return {reinterpret_cast<uint32_t&>(cls.address), BitFieldFreeBits(cls)};
}

// `width` one-bits from bit `position`, cut to 32 bits.
uint32_t BitMask(uint32_t width, uint32_t position) {
    uint64_t bits = width >= 32 ? 0xFFFFFFFFull : (1ull << width) - 1;
    return static_cast<uint32_t>(bits << position);
}

int64_t FloorDiv8(int64_t n) { return n >= 0 ? n / 8 : -((-n + 7) / 8); }

// Hands out `width` bits from the lowest free bit of the last byte upwards.
bool PlaceBitField(SymbolRecord& v, StorageCounters c, uint32_t width) {
    uint64_t size = c.size;
    uint32_t free = c.freeBits;
    if (free == 0) {
        size += 1;
        free = 8;
    }
    int64_t n = static_cast<int64_t>(width) - free;
    int64_t bytes = FloorDiv8(n) + 1 + (n % 8 != 0 ? 1 : 0);
    if (bytes > 4) {
        size += 1;
        free = 8;
        bytes = 4;
    }
    uint64_t start = size - 1;
    uint64_t offset = start;
    // The word index of the start byte against its byte span, as the frame
    // layout of locals tests it too.
    if (start / 4 + 4 >= start + static_cast<uint64_t>(bytes)) offset = start & ~3ull;
    uint64_t end = width <= free ? size : size + static_cast<uint64_t>(bytes) - 1;
    if (end > ObjectSizeLimit) return false;
    v.address = static_cast<int32_t>(offset);
    BitFieldMask(v) = BitMask(width, static_cast<uint32_t>((start - offset) * 8 + (8 - free)));
    if (width <= free) {
        free -= width;
    } else {
        free = (width - free) % 8;
        if (free != 0) free = 8 - free;
    }
    c.size = static_cast<uint32_t>(end);
    c.freeBits = free;
    return true;
}

// Aligns to the element size (4 from 3 bytes up, 2 for 2) and appends the object.
bool PlaceObject(SymbolRecord& v, StorageCounters c, uint64_t size) {
    TypeDesc element = v.type;
    while (!element.modifiers.empty() && element.modifiers.front().kind == ModArray)
        element.modifiers.erase(element.modifiers.begin());
    uint32_t elementSize = SizeOfType(element, false);
    uint64_t offset = c.size;
    if (elementSize >= 3) offset = (offset + 3) & ~3ull;
    else if (elementSize == 2) offset = (offset + 1) & ~1ull;
    if (offset + size > ObjectSizeLimit) return false;
    v.address = static_cast<int32_t>(offset);
    c.size = static_cast<uint32_t>(offset + size);
    c.freeBits = 0;
    return true;
}

bool PlaceUnionMember(SymbolRecord& v, SymbolRecord& u, uint64_t size, uint32_t width) {
    if (size > ObjectSizeLimit) return false;
    v.address = 0;
    BitFieldMask(v) = width == 0 ? 0xFFFFFFFFu : BitMask(width, 0);
    if (u.address < 0 || size > static_cast<uint64_t>(u.address))
        u.address = static_cast<int32_t>(size);
    return true;
}

}  // namespace

uint64_t WideSizeOfType(const TypeDesc& type) {
    TypeDesc element = type;
    uint64_t count = 1;
    size_t arrays = 0;
    for (const TypeModifier& m : type.modifiers) {
        if (m.kind != ModArray) break;
        // An open bound counts as a pointer, as SizeOfType measures it.
        if (m.argument.number == UnknownArrayBound) return 4 * count;
        count *= m.argument.word;
        if (count > ObjectSizeLimit) return count;
        ++arrays;
    }
    element.modifiers.erase(element.modifiers.begin(),
                            element.modifiers.begin() + static_cast<std::ptrdiff_t>(arrays));
    return count * SizeOfType(element, false);
}

bool AssignStorageOffset(SymbolRecord& v) {
    SymbolRecord* parent = v.parent;
    bool object = IsObjectSymbol(v);
    bool member = parent && object && parent->kind == SymClass;
    if (!member && parent && object && (parent->kind == SymVariable || parent->kind == SymBlock)) {
        v.address = -1;
        return true;
    }
    uint64_t size = WideSizeOfType(v.type);
    uint32_t width = static_cast<uint32_t>(std::abs(GetBitFieldWidth(v.type)));
    if (member && parent->unionFlag == 1) return PlaceUnionMember(v, *parent, size, width);
    StorageCounters c = member ? ClassCounters(*parent) : SectionCounters(StorageSection(v));
    return width > 0 ? PlaceBitField(v, c, width) : PlaceObject(v, c, size);
}
