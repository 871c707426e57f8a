/*
 * Gives floating constants and string literals their offsets in two pooled areas, and builds the
 * bytes of those areas from the same offsets. Interning searches for an existing entry first; a
 * new one takes the current area size as its offset, then grows that size. Both steps work on the
 * shared LiteralPools, so area bytes built before the last interning call lack the entries added
 * after it.
 */
#include "codegen/literal_pools.h"

#include <cstring>

LiteralPoolState LiteralPools;

namespace {

uint32_t FloatConstantSize(FloatConstantKind kind) { return kind == FloatConstantFloat ? 4 : 8; }

bool ValueEquals(const FloatConstantEntry& entry, float floatValue, double doubleValue) {
    if (entry.kind == FloatConstantFloat) {
        float stored;
        std::memcpy(&stored, entry.value, sizeof stored);
        return stored == floatValue;
    }
    double stored;
    std::memcpy(&stored, entry.value, sizeof stored);
    return stored == doubleValue;
}

}  // namespace

const FloatConstantEntry& InternFloatConstant(FloatConstantKind kind, float floatValue,
                                              double doubleValue) {
    for (const FloatConstantEntry& entry : LiteralPools.FloatConstantList)
        if (entry.kind == kind && ValueEquals(entry, floatValue, doubleValue)) return entry;
    FloatConstantEntry entry{};
    // The offset is read before the size grows, and no alignment padding is added: a float
    // followed by a double sit at 0 and 4, in an area of 12 bytes.
    entry.offset = LiteralPools.FloatConstantAreaSize;
    entry.kind = kind;
    if (kind == FloatConstantFloat)
        std::memcpy(entry.value, &floatValue, sizeof floatValue);
    else
        std::memcpy(entry.value, &doubleValue, sizeof doubleValue);
    LiteralPools.FloatConstantAreaSize += FloatConstantSize(kind);
    LiteralPools.FloatConstantList.push_back(entry);
    return LiteralPools.FloatConstantList.back();
}

uint32_t InternStringLiteral(const std::string& bytes) {
    auto found = LiteralPools.StringLiteralMap.find(bytes);
    if (found != LiteralPools.StringLiteralMap.end()) return found->second;
    uint32_t offset = LiteralPools.StringLiteralAreaSize;
    LiteralPools.StringLiteralMap.emplace(bytes, offset);
    // The extra byte is for the NUL: a two-byte literal at offset 0 puts the next one at 3.
    LiteralPools.StringLiteralAreaSize += static_cast<uint32_t>(bytes.size()) + 1;
    return offset;
}

std::vector<uint8_t> FloatConstantAreaBytes() {
    std::vector<uint8_t> area(LiteralPools.FloatConstantAreaSize, 0);
    for (const FloatConstantEntry& entry : LiteralPools.FloatConstantList)
        std::memcpy(area.data() + entry.offset, entry.value, FloatConstantSize(entry.kind));
    return area;
}

std::vector<uint8_t> StringLiteralAreaBytes() {
    // Zero-filled, so every literal is followed by its NUL.
    std::vector<uint8_t> area(LiteralPools.StringLiteralAreaSize, 0);
    // The map iterates in byte order of the literals, not in offset order, so each is placed by
    // its stored offset.
    for (const auto& literal : LiteralPools.StringLiteralMap)
        std::memcpy(area.data() + literal.second, literal.first.data(), literal.first.size());
    return area;
}
