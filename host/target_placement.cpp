/*
 * Lays a target image out in memory and rewrites its address fields to suit. LayOutTargetSections
 * must run first, because patching and lookups read sectionBase; BindExternalNames then yields the
 * address list that PatchTargetSections indexes. Patches go into copies, so the field values in
 * the image stay readable throughout. EntryOf and ProgramFunctionAt work afterwards on the
 * published globals, taking the code to span from section 1's base to section 2's.
 */
#include "host/target_placement.h"

#include <cstring>

#include "host/library_exports.h"

namespace {

constexpr uint32_t PageSize = 0x1000;
constexpr uint32_t RelativeBit = 0x80000000u;

// An empty section still gets a page, so no two sections share a base. 0x1001 bytes round up to
// 0x2000, while 0x1000 stay 0x1000.
uint64_t PagesFor(uint64_t size) {
    return size == 0 ? PageSize : (size + PageSize - 1) & ~uint64_t{PageSize - 1};
}

// The patchable bytes of the section a field lies in, and its address.
uint8_t* FieldAt(const TargetImage& image, PatchedSections& sections, const PlacedTarget& placed,
                 uint32_t imagePosition, uint32_t& address) {
    TargetSection section;
    uint32_t offset;
    if (!LocateImageField(image, imagePosition, section, offset)) return nullptr;
    uint32_t s = static_cast<uint32_t>(section);
    address = placed.sectionBase[s] + offset;
    return sections.bytes[s].data() + offset;
}

// Goes through memcpy because a field may be unaligned; the sum wraps modulo 2^32.
void AddToField(uint8_t* field, uint32_t amount) {
    uint32_t value;
    std::memcpy(&value, field, 4);
    value += amount;
    std::memcpy(field, &value, 4);
}

// A field holds an offset into r.section, which need not be the section it lies in: 0x10 with a
// base of 0x403000 becomes 0x403010.
void ApplyRelocations(const TargetImage& image, PatchedSections& sections,
                      const PlacedTarget& placed) {
    for (const TargetRelocation& r : image.relocations) {
        uint32_t address;
        // Checked when the image was read.
        if (uint8_t* field = FieldAt(image, sections, placed, r.imagePosition, address))
            AddToField(field, placed.sectionBase[r.section]);
    }
}

void ApplyReferences(const TargetImage& image, PatchedSections& sections,
                     const PlacedTarget& placed, const std::vector<uint32_t>& addresses) {
    for (const TargetExternalReference& r : image.references) {
        uint32_t address;
        uint8_t* field = FieldAt(image, sections, placed, r.imagePosition, address);
        if (!field) continue;
        // The index as the file holds it (checked when read), whatever an
        // earlier entry for the same field made of it.
        uint32_t index = ImageFieldValue(image, r.imagePosition);
        // Indices count from 1, so 0x80000003 picks addresses[2], its top bit marking a relative
        // reference.
        uint32_t target = addresses[(index & ~RelativeBit) - 1] + r.addend;
        // A relative field counts from the byte after it: target 0x00FF0002 for a field at
        // 0x00401000 is stored as 0x00BEEFFE.
        if (index & RelativeBit) target -= address + 4;
        std::memcpy(field, &target, 4);
    }
}

}  // namespace

bool PlacedTarget::EntryOf(const std::string& name, uint32_t& entry) const {
    auto found = globals.find(name);
    if (found == globals.end() || found->second < sectionBase[1] ||
        found->second >= sectionBase[2])
        return false;
    entry = found->second - sectionBase[1];
    return true;
}

uint64_t LayOutTargetSections(const TargetImage& image, uint32_t base, PlacedTarget& placed) {
    const uint64_t sizes[5] = {0, image.code.size(), image.writableData.size(),
                               image.zeroFilledSize, image.readOnly.size()};
    uint64_t next = base;
    for (uint32_t s = 1; s <= 4; ++s) {
        // The cast drops the high bits beyond 4 GiB, so the caller must check the returned end
        // before using these bases.
        placed.sectionBase[s] = static_cast<uint32_t>(next);
        next += PagesFor(sizes[s]);
    }
    if (!image.debugPart.empty()) {
        placed.debugPartAddress = static_cast<uint32_t>(next);
        next += PagesFor(image.debugPart.size());
    }
    return next;
}

bool BindExternalNames(const TargetImage& image, const std::map<std::string, uint32_t>& offered,
                       PlacedTarget& placed, std::vector<uint32_t>& addresses,
                       std::string& error) {
    for (const TargetExternalSymbol& s : image.externals) {
        auto found = offered.find(s.name);
        // A data symbol is refused even when its name is offered.
        if (found == offered.end() || s.kind != 1) {
            error = std::string("unresolved external ") + (s.kind == 1 ? "function " : "data ") +
                    s.name;
            return false;
        }
        // Entry i must belong to external i, so addresses has to arrive empty.
        addresses.push_back(found->second);
        placed.bound[s.name] = found->second;
    }
    return true;
}

void PatchTargetSections(const TargetImage& image, const std::vector<uint32_t>& addresses,
                         PlacedTarget& placed, PatchedSections& sections) {
    sections.bytes[1] = image.code;
    sections.bytes[2] = image.writableData;
    sections.bytes[4] = image.readOnly;
    ApplyRelocations(image, sections, placed);
    ApplyReferences(image, sections, placed, addresses);
    for (const TargetGlobalSymbol& g : image.globals)
        placed.globals[g.name] = placed.sectionBase[g.section] + g.address;
}

std::string ProgramFunctionAt(const PlacedTarget& placed, uint32_t address) {
    const std::string* best = nullptr;
    uint32_t bestAddress = 0;
    for (const auto& global : placed.globals) {
        uint32_t entry = 0;
        if (!placed.EntryOf(global.first, entry)) continue;
        uint32_t start = placed.sectionBase[1] + entry;
        // The nearest start at or below the address wins: with starts at 0x401000 and 0x401040,
        // 0x401050 belongs to the second. Of names sharing a start, the last in map order is kept.
        if (start <= address && (!best || start >= bestAddress)) {
            best = &global.first;
            bestAddress = start;
        }
    }
    if (!best || address >= placed.sectionBase[2]) return "code outside the program";
    return Library().TransExterSymbolNameToReadable(best->c_str());
}
