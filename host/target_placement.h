// What every loader of a checked target image does, wherever it puts the
// sections: choose the sections' addresses from a base, bind the external
// symbols by name, and patch copies of the sections with the relocations and
// the external references.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/target_image.h"

// Where the loader put things.
struct PlacedTarget {
    uint32_t sectionBase[5] = {0, 0, 0, 0, 0};  // by section number 1 to 4
    uint32_t debugPartAddress = 0;              // 0 without a debug part
    std::map<std::string, uint32_t> globals;    // global-symbol name to address
    std::map<std::string, uint32_t> bound;      // external name to the bound function's address

    // The code offset of a global function (what EmulatorCall::entry takes);
    // false when there is no such function.
    bool EntryOf(const std::string& name, uint32_t& entry) const;
};

// The sections' bytes after patching, by section number (3, zero-filled, stays empty).
struct PatchedSections {
    std::vector<uint8_t> bytes[5];
};

// Code first at `base`, then the data sections and the debug part, each on
// pages of its own. Returns the end of the last page (64 bits: it may lie
// beyond 4 GiB for a hostile image).
uint64_t LayOutTargetSections(const TargetImage& image, uint32_t base, PlacedTarget& placed);

// Binds each external symbol to the address `offered` gives its name; only
// functions are offered. Fills `addresses` in external-symbol order and
// placed.bound. False with "unresolved external ..." for a name not offered.
bool BindExternalNames(const TargetImage& image, const std::map<std::string, uint32_t>& offered,
                       PlacedTarget& placed, std::vector<uint32_t>& addresses,
                       std::string& error);

// Copies the sections and applies the relocations and the external
// references for the addresses in `placed`; publishes the global symbols.
void PatchTargetSections(const TargetImage& image, const std::vector<uint32_t>& addresses,
                         PlacedTarget& placed, PatchedSections& sections);

// The readable name of the global function whose code holds `address`, or
// "code outside the program".
std::string ProgramFunctionAt(const PlacedTarget& placed, uint32_t address);
