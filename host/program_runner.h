// Runs a compiled program in the emulator: loads its target file with the
// host runtime, maps stack and heap, runs the global construction entry,
// main and the global destruction entry. A program that calls exit or abort
// ends there, without its destructions.
#pragma once
#include <cstdint>
#include <string>

#include "host/target_image.h"

struct ProgramRunOptions {
    // Instructions each of the three entries may run before the run is stopped.
    uint64_t instructionBudget = 200000000;
};

struct ProgramRunResult {
    bool completed = false;  // main returned (or the program called exit or abort)
    int32_t exitStatus = 0;  // main's result, or the status given to exit
    std::string output;      // what the program printed
    std::string error;       // why the run did not complete
};

// The internal names of main as the target file may spell it: the C-linkage
// "_main", or a namespace-level function whose readable name is main's.
bool IsMainFunctionName(const std::string& externalName);

// Loads and runs the target file at `path`.
ProgramRunResult RunTargetFile(const std::string& path, const ProgramRunOptions& options);
