#include "host/target_loader.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t PageSize = 0x1000;
constexpr uint32_t RelativeBit = 0x80000000u;
constexpr uint8_t ReturnInstruction = 0xC3;

uint64_t PagesFor(uint64_t size) { return size == 0 ? PageSize : (size + PageSize - 1) & ~uint64_t{PageSize - 1}; }

// The sections' bytes while they are patched, by section number.
struct Sections {
    std::vector<uint8_t> bytes[5];
};

bool Refuse(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// Code first at the runner's code base, then the data sections and the debug
// part, each on pages of its own, all below the stack.
bool ChooseAddresses(const TargetImage& image, PlacedTarget& placed, std::string& error) {
    const uint64_t sizes[5] = {0, image.code.size(), image.writableData.size(),
                               image.zeroFilledSize, image.readOnly.size()};
    uint64_t next = EmulatorRunner::CodeBase;
    for (uint32_t s = 1; s <= 4; ++s) {
        placed.sectionBase[s] = static_cast<uint32_t>(next);
        next += PagesFor(sizes[s]);
    }
    if (!image.debugPart.empty()) {
        placed.debugPartAddress = static_cast<uint32_t>(next);
        next += PagesFor(image.debugPart.size());
    }
    if (next > EmulatorRunner::StackTop - EmulatorRunner::ProgramStackSize)
        return Refuse(error, "the sections need " + std::to_string(next - EmulatorRunner::CodeBase) +
                                 " bytes, more than the memory below the stack");
    return true;
}

// The patchable bytes of the section a field lies in, and its address.
uint8_t* FieldAt(const TargetImage& image, Sections& sections, const PlacedTarget& placed,
                 uint32_t imagePosition, uint32_t& address) {
    TargetSection section;
    uint32_t offset;
    if (!LocateImageField(image, imagePosition, section, offset)) return nullptr;
    uint32_t s = static_cast<uint32_t>(section);
    address = placed.sectionBase[s] + offset;
    return sections.bytes[s].data() + offset;
}

void AddToField(uint8_t* field, uint32_t amount) {
    uint32_t value;
    std::memcpy(&value, field, 4);
    value += amount;
    std::memcpy(field, &value, 4);
}

bool BindExternals(const TargetImage& image, const std::vector<HostBinding>& bindings,
                   PlacedTarget& placed, std::vector<uint32_t>& addresses, std::string& error) {
    std::map<std::string, uint32_t> offered;
    for (size_t i = 0; i < bindings.size(); ++i)
        offered.emplace(bindings[i].name, HostFunctionBase + static_cast<uint32_t>(i));
    for (const TargetExternalSymbol& s : image.externals) {
        auto found = offered.find(s.name);
        if (found == offered.end() || s.kind != 1)
            return Refuse(error, std::string("unresolved external ") +
                                     (s.kind == 1 ? "function " : "data ") + s.name);
        addresses.push_back(found->second);
        placed.bound[s.name] = found->second;
    }
    return true;
}

void ApplyRelocations(const TargetImage& image, Sections& sections, const PlacedTarget& placed) {
    for (const TargetRelocation& r : image.relocations) {
        uint32_t address;
        // Checked when the image was read.
        if (uint8_t* field = FieldAt(image, sections, placed, r.imagePosition, address))
            AddToField(field, placed.sectionBase[r.section]);
    }
}

void ApplyReferences(const TargetImage& image, Sections& sections, const PlacedTarget& placed,
                     const std::vector<uint32_t>& addresses) {
    for (const TargetExternalReference& r : image.references) {
        uint32_t address;
        uint8_t* field = FieldAt(image, sections, placed, r.imagePosition, address);
        if (!field) continue;
        // The index as the file holds it (checked when read), whatever an
        // earlier entry for the same field made of it.
        uint32_t index = ImageFieldValue(image, r.imagePosition);
        uint32_t target = addresses[(index & ~RelativeBit) - 1] + r.addend;
        if (index & RelativeBit) target -= address + 4;
        std::memcpy(field, &target, 4);
    }
}

bool MapSections(EmulatorRunner& runner, const TargetImage& image, const Sections& sections,
                 const PlacedTarget& placed) {
    return runner.MapRegion(placed.sectionBase[1], static_cast<uint32_t>(sections.bytes[1].size()),
                            false, true, sections.bytes[1]) &&
           runner.MapRegion(placed.sectionBase[2], static_cast<uint32_t>(sections.bytes[2].size()),
                            true, false, sections.bytes[2]) &&
           runner.MapRegion(placed.sectionBase[3], image.zeroFilledSize, true, false, {}) &&
           runner.MapRegion(placed.sectionBase[4], static_cast<uint32_t>(sections.bytes[4].size()),
                            false, false, sections.bytes[4]) &&
           (image.debugPart.empty() ||
            runner.MapRegion(placed.debugPartAddress, static_cast<uint32_t>(image.debugPart.size()),
                             false, false, image.debugPart));
}

bool MapHostFunctions(EmulatorRunner& runner, const std::vector<HostBinding>& bindings) {
    if (bindings.empty()) return true;
    std::vector<uint8_t> returns(bindings.size(), ReturnInstruction);
    if (!runner.MapRegion(HostFunctionBase, static_cast<uint32_t>(returns.size()), false, true,
                          returns))
        return false;
    for (size_t i = 0; i < bindings.size(); ++i)
        if (!runner.BindHostFunction(HostFunctionBase + static_cast<uint32_t>(i),
                                     bindings[i].handler))
            return false;
    return true;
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

bool LoadTargetImage(EmulatorRunner& runner, const TargetImage& image,
                     const std::vector<HostBinding>& bindings, PlacedTarget& placed,
                     std::string& error) {
    placed = PlacedTarget();
    if (bindings.size() > HostFunctionLimit) return Refuse(error, "too many host functions");
    if (!ChooseAddresses(image, placed, error)) return false;
    std::vector<uint32_t> externalAddresses;
    if (!BindExternals(image, bindings, placed, externalAddresses, error)) return false;
    Sections sections;
    sections.bytes[1] = image.code;
    sections.bytes[2] = image.writableData;
    sections.bytes[4] = image.readOnly;
    ApplyRelocations(image, sections, placed);
    ApplyReferences(image, sections, placed, externalAddresses);
    for (const TargetGlobalSymbol& g : image.globals)
        placed.globals[g.name] = placed.sectionBase[g.section] + g.address;
    if (!runner.Begin() || !MapSections(runner, image, sections, placed) ||
        !MapHostFunctions(runner, bindings))
        return Refuse(error, "the emulator could not map the sections");
    runner.Finish();
    return true;
}

bool ReadTargetFile(const std::string& path, TargetImage& image, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Refuse(error, "cannot open " + path);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) return Refuse(error, "cannot read " + path);
    if (!ReadTargetImage(bytes, image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool LoadTargetFile(EmulatorRunner& runner, const std::string& path,
                    const std::vector<HostBinding>& bindings, PlacedTarget& placed,
                    std::string& error) {
    TargetImage image;
    return ReadTargetFile(path, image, error) &&
           LoadTargetImage(runner, image, bindings, placed, error);
}
