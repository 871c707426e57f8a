// Places a checked target image in the emulator: maps its sections, adds the
// sections' load addresses to the relocated fields and binds the external
// references by name to host functions.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/emulator_runner.h"
#include "host/target_image.h"

// A host function a loaded program may call under an external name (as the
// target file spells it: "_puts" for a C-linkage puts).
struct HostBinding {
    std::string name;
    HostFunctionHandler handler;
};

// Where the loader put things.
struct PlacedTarget {
    uint32_t sectionBase[5] = {0, 0, 0, 0, 0};  // by section number 1 to 4
    uint32_t debugPartAddress = 0;              // 0 without a debug part
    std::map<std::string, uint32_t> globals;    // global-symbol name to address
    std::map<std::string, uint32_t> bound;      // external name to the host function's address

    // The code offset of a global function (what EmulatorCall::entry takes);
    // false when there is no such function.
    bool EntryOf(const std::string& name, uint32_t& entry) const;
};

// Host functions sit at one RET byte each from this address on.
constexpr uint32_t HostFunctionBase = 0x00FF0000;
constexpr uint32_t HostFunctionLimit = 0x1000;

// Starts the runner afresh and loads `image` into it. False with a message
// when the image does not fit in memory or names an external symbol that
// `bindings` lacks.
bool LoadTargetImage(EmulatorRunner& runner, const TargetImage& image,
                     const std::vector<HostBinding>& bindings, PlacedTarget& placed,
                     std::string& error);

// Reads and checks a target file; false with a message.
bool ReadTargetFile(const std::string& path, TargetImage& image, std::string& error);
// Reads, checks and loads a target file.
bool LoadTargetFile(EmulatorRunner& runner, const std::string& path,
                    const std::vector<HostBinding>& bindings, PlacedTarget& placed,
                    std::string& error);
