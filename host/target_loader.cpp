/*
 * Turns a checked image into a program ready to run in the emulator. Addresses are chosen first,
 * external names are then resolved against the bindings, the sections are patched as copies, and
 * only then is the runner begun, filled and finished. A refusal over size or names therefore
 * leaves the runner as it was. PlacedTarget carries the addresses from step to step and out to the
 * caller, and is complete only after success.
 */
#include "host/target_loader.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t ReturnInstruction = 0xC3;

bool Refuse(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// Code first at the runner's code base, then the data sections and the debug
// part, all below the stack.
bool ChooseAddresses(const TargetImage& image, PlacedTarget& placed, std::string& error) {
    // The 64-bit sum keeps an oversized layout from wrapping round and passing the test below.
    uint64_t next = LayOutTargetSections(image, EmulatorRunner::CodeBase, placed);
    if (next > EmulatorRunner::StackTop - EmulatorRunner::ProgramStackSize)
        return Refuse(error, "the sections need " + std::to_string(next - EmulatorRunner::CodeBase) +
                                 " bytes, more than the memory below the stack");
    return true;
}

// Host function i sits at HostFunctionBase + i.
std::map<std::string, uint32_t> OfferedFunctions(const std::vector<HostBinding>& bindings) {
    std::map<std::string, uint32_t> offered;
    // emplace keeps the first of two bindings with one name, yet i still counts both, so these
    // addresses match the ones MapHostFunctions uses. Without an address of its own, binding 2
    // gets 0x00FF0002.
    for (size_t i = 0; i < bindings.size(); ++i)
        offered.emplace(bindings[i].name, bindings[i].address ? bindings[i].address
                                                              : HostFunctionBase + static_cast<uint32_t>(i));
    return offered;
}

bool MapSections(EmulatorRunner& runner, const TargetImage& image, const PatchedSections& sections,
                 const PlacedTarget& placed) {
    // The two flags are writable, then executable. Section 3 has no patched bytes, so its size
    // comes from the image.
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
    // Bindings with their own address take up a byte too, which keeps offset i equal to index i.
    std::vector<uint8_t> returns(bindings.size(), ReturnInstruction);
    if (!runner.MapRegion(HostFunctionBase, static_cast<uint32_t>(returns.size()), false, true,
                          returns))
        return false;
    for (size_t i = 0; i < bindings.size(); ++i)
        if (!bindings[i].address && !runner.BindHostFunction(HostFunctionBase + static_cast<uint32_t>(i),
                                     bindings[i].handler))
            return false;
    return true;
}

}  // namespace

bool LoadTargetImage(EmulatorRunner& runner, const TargetImage& image,
                     const std::vector<HostBinding>& bindings, PlacedTarget& placed,
                     std::string& error) {
    // Patching only adds or replaces globals, so names from an earlier load would otherwise
    // survive.
    placed = PlacedTarget();
    if (bindings.size() > HostFunctionLimit) return Refuse(error, "too many host functions");
    if (!ChooseAddresses(image, placed, error)) return false;
    std::vector<uint32_t> externalAddresses;
    if (!BindExternalNames(image, OfferedFunctions(bindings), placed, externalAddresses, error))
        return false;
    PatchedSections sections;
    PatchTargetSections(image, externalAddresses, placed, sections);
    if (!runner.Begin() || !MapSections(runner, image, sections, placed) ||
        !MapHostFunctions(runner, bindings))
        return Refuse(error, "the emulator could not map the sections");
    runner.Finish();
    return true;
}

bool LoadTargetFile(EmulatorRunner& runner, const std::string& path,
                    const std::vector<HostBinding>& bindings, PlacedTarget& placed,
                    std::string& error) {
    TargetImage image;
    // A failed read stops here, with its message in error and the runner untouched.
    return ReadTargetFile(path, image, error) &&
           LoadTargetImage(runner, image, bindings, placed, error);
}
