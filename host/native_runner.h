// Runs a compiled program natively on Windows: the target file is placed in
// this process's own memory, its relocations applied and its external
// symbols bound to the C runtime's functions (the real ones, with the real
// _cdecl convention: they change ECX and EDX). The global construction entry,
// main and the global destruction entry then run on this thread. A program
// that calls exit or abort ends there, without its destructions; a processor
// exception in the program (an access violation, a division by zero, a stack
// overflow) ends the run with an error instead of ending this process.
//
// One program runs at a time (the guard's state is the process's).
#pragma once
#ifdef _WIN32
#include <cstdint>
#include <string>

#include "host/target_image.h"
#include "host/target_placement.h"

struct NativeRunResult {
    bool completed = false;  // main returned (or the program called exit or abort)
    int32_t exitStatus = 0;  // main's result, or the status given to exit
    std::string error;       // why the run did not complete
};

// The steps of a run, in their order.
enum class NativeStage { Construction, Main, Destruction };

class NativeProgram {
public:
    NativeProgram() = default;
    NativeProgram(const NativeProgram&) = delete;
    NativeProgram& operator=(const NativeProgram&) = delete;
    // Releases the program's memory.
    ~NativeProgram();

    // Places the image; false with a message when it names an external
    // symbol the runtime lacks, has no main or the memory is refused.
    bool Load(const TargetImage& image, std::string& error);
    const PlacedTarget& Placed() const { return placed_; }

    // Runs one stage, updating `result`. False when the run is over: the
    // program ended (exit, abort) or failed. A missing entry of the global
    // constructions or destructions is nothing to run.
    bool RunStage(NativeStage stage, NativeRunResult& result);
    // Runs every stage.
    NativeRunResult Run();

private:
    // Calls the code at `address`; false with `result` filled when the
    // program did not return from it.
    bool CallEntry(uint32_t address, NativeRunResult& result, uint32_t& eax);

    PlacedTarget placed_;
    void* memory_ = nullptr;
    uint32_t mainAddress_ = 0;
};

// Reads, places and runs the target file at `path`.
NativeRunResult RunTargetFileNatively(const std::string& path);
// The run as the tool reports it: the program's output on standard output,
// why it failed on standard error. Returns the program's exit status (its low
// byte), or 125 when the run did not complete.
int RunTargetFileAndReport(const std::string& path);

#endif
