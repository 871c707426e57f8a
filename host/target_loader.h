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
#include "host/target_placement.h"

// A host function a loaded program may call under an external name (as the
// target file spells it: "_puts" for a C-linkage puts).
struct HostBinding {
    std::string name;
    HostFunctionHandler handler;
    // Nonzero: the name is bound to program code the host placed at this
    // address itself (no handler runs).
    uint32_t address = 0;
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

// Reads, checks and loads a target file.
bool LoadTargetFile(EmulatorRunner& runner, const std::string& path,
                    const std::vector<HostBinding>& bindings, PlacedTarget& placed,
                    std::string& error);
