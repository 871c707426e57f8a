// Places the locals of a function body below the frame base. Bytes are counted
// downward from EBP (byte index 0 is EBP-1); sibling blocks start from the same
// offset and so share their bytes; bit-field locals are packed into 32-bit
// frame words, taking the bits of each byte from the most significant down.
#include <cstdlib>

#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/statements/statement_services.h"

namespace {

// The running state of one scope's layout.
struct FrameCursor {
    int32_t off = 0;   // bytes taken so far
    int32_t free = 0;  // free bits left in the byte the last bit field ended in (0..8)
};

int32_t RoundUp(int32_t value, int32_t step) { return (value + step - 1) / step * step; }

// The size of one element: the type without its leading array modifiers.
uint32_t ElementSize(const TypeDesc& type) {
    TypeDesc element = type;
    size_t arrays = 0;
    while (arrays < element.modifiers.size() && element.modifiers[arrays].kind == ModArray)
        ++arrays;
    element.modifiers.erase(element.modifiers.begin(),
                            element.modifiers.begin() + static_cast<std::ptrdiff_t>(arrays));
    return SizeOfType(element, false);
}

// An ordinary object ends the allocation at the new offset, aligned by its element size.
void PlaceObject(SymbolRecord& object, FrameCursor& c) {
    c.off += static_cast<int32_t>(SizeOfType(object.type, false));
    uint32_t element = ElementSize(object.type);
    if (element >= 3)
        c.off = RoundUp(c.off, 4);
    else if (element == 2)
        c.off = RoundUp(c.off, 2);
    object.address = -c.off;
    c.free = 0;
}

// A bit field of `width` bits (1..32) continues in the free bits of the last
// byte; its word is the aligned frame word that holds it whole, else the word
// whose most significant byte is the field's first byte.
void PlaceBitField(SymbolRecord& field, uint32_t width, FrameCursor& c) {
    if (c.free == 0) {
        c.off += 1;
        c.free = 8;
    }
    int32_t w = static_cast<int32_t>(width);
    int32_t span = w <= c.free ? 1 : 1 + (w - c.free + 7) / 8;
    if (span > 4) {
        c.off += 1;
        c.free = 8;
        span = 4;
    }
    int32_t first = c.off - 1;
    int32_t aligned = first / 4 * 4;
    int32_t ws = first + span <= aligned + 4 ? aligned : first;
    field.address = -(ws + 4);
    uint32_t shift = static_cast<uint32_t>(24 - 8 * (first - ws) + c.free - w);
    uint64_t bits = (uint64_t{1} << width) - 1;
    BitFieldMask(field) = static_cast<uint32_t>(bits << shift);
    if (w <= c.free) {
        c.free -= w;
    } else {
        c.off = first + span;
        int32_t rest = (w - c.free) % 8;
        c.free = rest > 0 ? 8 - rest : 0;
    }
}

}  // namespace

int32_t AssignLocalVariableOffsets(SymbolRecord* scope, int32_t start) {
    if (!scope) return RoundUp(start, 4);
    FrameCursor c;
    c.off = start;
    for (SymbolRecord& child : scope->children) {
        if (!IsObjectSymbol(child) || child.address != -1) continue;
        uint32_t width = static_cast<uint32_t>(std::abs(GetBitFieldWidth(child.type)));
        // Wider fields never reach the layout: the declaration parser refuses them.
        if (width > 32) continue;
        if (width == 0)
            PlaceObject(child, c);
        else
            PlaceBitField(child, width, c);
    }
    c.off = RoundUp(c.off, 4);
    int32_t result = c.off;
    for (SymbolRecord& child : scope->children) {
        if (child.kind != SymBlock) continue;
        int32_t r = AssignLocalVariableOffsets(&child, c.off);
        if (r > result) result = r;
    }
    return result;
}
