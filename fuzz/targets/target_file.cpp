// A target file, as the host reads it from disk: checked, placed in the
// emulator with the stand-in host's runtime functions bound, and its main run
// for a few thousand instructions when it loads.
#include <cstring>

#include "fuzz_support.h"
#include "host/host_runtime.h"
#include "host/target_image.h"
#include "host/target_loader.h"

namespace {

// The canary: a small well-formed file with a word in every table.
class TargetFileBuilder {
public:
    std::vector<uint8_t> Build() {
        const uint8_t writable[8] = {0x04, 0, 0, 0, 0, 0, 0, 0};  // -> "lo" in read-only data
        const uint8_t readOnly[8] = {'h', 'e', 'l', 'l', 'o', 0, 0, 0};
        // mov eax, imm32 (the writable data's address); call _puts; ret
        const uint8_t code[16] = {0xB8, 0, 0, 0, 0, 0xE8, 0x01, 0, 0, 0x80, 0xC3,
                                  0x90, 0x90, 0x90, 0x90, 0x90};
        std::vector<uint8_t> externals, globals, debug;
        Name(externals, "_puts");
        Word(externals, 1);
        for (const auto& [section, name] : {std::pair<uint32_t, const char*>{1, "main"},
                                            {2, "pointer"}, {4, "text"}, {3, "zeroed"}}) {
            Word(globals, section);
            Word(globals, 0);
            Name(globals, name);
        }
        const uint8_t signature[16] = {0xd6, 0xc1, 0xd0, 0x5f, 0x87, 0xc4, 0xf8, 0xc2,
                                       0xd1, 0xb7, 0xf3, 0xe5, 0xcf, 0xd2, 0xaa, 0xb2};
        debug.assign(signature, signature + 16);
        Word(debug, 1);
        Word(debug, 0);
        const uint32_t header[17] = {0 /* the magic, below */, 4, 16, 8, 0, 0, 8, 16,
                                     2, 1, static_cast<uint32_t>(externals.size()), 1, 4,
                                     static_cast<uint32_t>(globals.size()), 0xFFFFFFFFu,
                                     static_cast<uint32_t>(debug.size()), 0};
        for (uint32_t w : header) Word(file_, w);
        std::memcpy(file_.data(), "KRX\x01", 4);
        Append(writable, 8);
        Append(readOnly, 8);
        Append(code, 16);
        for (uint32_t w : {0u, 4u, 17u, 2u}) Word(file_, w);  // relocations: position, section
        file_.insert(file_.end(), externals.begin(), externals.end());
        for (uint32_t w : {22u, 0u}) Word(file_, w);  // the call's reference to _puts
        file_.insert(file_.end(), globals.begin(), globals.end());
        file_.insert(file_.end(), debug.begin(), debug.end());
        return file_;
    }

private:
    static void Word(std::vector<uint8_t>& out, uint32_t w) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    static void Name(std::vector<uint8_t>& out, const char* name) {
        Word(out, static_cast<uint32_t>(std::strlen(name)));
        out.insert(out.end(), name, name + std::strlen(name));
    }
    void Append(const uint8_t* bytes, size_t size) { file_.insert(file_.end(), bytes, bytes + size); }

    std::vector<uint8_t> file_;
};

std::vector<uint8_t> CanaryFile;

// Instructions main may run: enough for a program to reach the runtime's
// functions (printf's formatting, the heap) and for loops to get going.
constexpr uint64_t InstructionBudget = 5000;

std::string Load(const std::vector<uint8_t>& file) {
    TargetImage image;
    std::string error;
    if (!ReadTargetImage(file, image, error)) return "refused " + error;
    // A fresh runner and runtime per file: nothing of an earlier file's
    // placement, heap or output survives.
    EmulatorRunner runner;
    HostRuntime runtime;
    PlacedTarget placed;
    if (!LoadTargetImage(runner, image, runtime.Bindings(), placed, error))
        return "not loaded " + error;
    if (!runtime.MapHeap(runner)) return "no heap";
    std::string out = "loaded";
    for (uint32_t base : placed.sectionBase) out += " " + std::to_string(base);
    out += " debug " + std::to_string(placed.debugPartAddress);
    for (const auto& [name, address] : placed.globals) out += " " + name + "@" + std::to_string(address);
    for (const auto& [name, address] : placed.bound) out += " " + name + "=" + std::to_string(address);
    EmulatorCall call;
    if (placed.EntryOf("main", call.entry)) {
        call.instructionLimit = InstructionBudget;
        EmulatorResult r = runner.Call(call);
        out += " run " + std::to_string(static_cast<uint32_t>(r.outcome)) + " " +
               std::to_string(r.eax) + " output " + runtime.Output();
    }
    return out;
}

std::string RunCanary() { return Load(CanaryFile); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CanaryFile = TargetFileBuilder().Build();
    fuzz::MaybeWriteCanary(CanaryFile.data(), CanaryFile.size());
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Load(std::vector<uint8_t>(data, data + size));
    TheCanary.Check();
    return 0;
}
