// Runs a compiled program in the emulator: loads its target file with the
// host runtime, maps stack and heap, runs the global construction entry,
// main and the global destruction entry. A program that calls exit or abort
// ends there, without its destructions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/debug_part_layout.h"
#include "host/emulator_runner.h"
#include "host/host_runtime.h"
#include "host/runtime_names.h"
#include "host/target_image.h"
#include "host/target_loader.h"

struct ProgramRunOptions {
    // Instructions each of the three entries may run before the run is
    // stopped; 0: no count (the emulator's full speed).
    uint64_t instructionBudget = 0;
    // Seconds each of the three entries may run; 0: no limit.
    uint64_t timeLimitSeconds = 60;
    // When nonzero, the run stops as execution first reaches this address.
    uint32_t stopAddress = 0;
    // When set, the program's output goes here as it is written (about every
    // tenth of a second, and when the run ends) instead of into the result.
    std::function<void(const std::string&)> streamOutput;
    // When set, asked as the output is passed on; false stops the run
    // (an interrupt).
    std::function<bool()> keepGoing;
};

struct ProgramRunResult {
    bool completed = false;  // main returned (or the program called exit or abort)
    int32_t exitStatus = 0;  // main's result, or the status given to exit
    std::string output;      // what the program printed
    std::string error;       // why the run did not complete
    bool stopped = false;    // the stop address was reached; the machine stands there
    uint32_t stopFrameBase = 0;  // EBP at the stop
};

// A loaded program and the emulator it runs on, kept for a caller that looks
// at the machine after a stop.
struct ProgramMachine {
    EmulatorRunner runner;
    HostRuntime runtime;
    PlacedTarget placed;
    DebugPartHeader debug;  // the line records, when the target has a debug part
};

// Loads and runs the target file at `path`.
ProgramRunResult RunTargetFile(const std::string& path, const ProgramRunOptions& options);
// Places a target image on the machine with the runtime's functions and heap;
// false with a message.
bool LoadProgram(ProgramMachine& machine, const TargetImage& image, std::string& error);
// Runs a loaded program: the global construction entry, main and the global
// destruction entry, or until the stop address is reached.
ProgramRunResult RunLoadedProgram(ProgramMachine& machine, const ProgramRunOptions& options);
