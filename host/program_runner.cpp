/*
 * Loads a target image into an emulated machine and runs its entries in order: construction, main,
 * destruction. LoadProgram must succeed first, since it sets up the placed target, the heap and
 * the stack that RunLoadedProgram relies on. Each entry goes through RunEntry, which turns the
 * emulator's outcome into result fields and answers false when nothing further should run.
 * Failures become one line of text that can name the function and, where line records exist, the
 * source line.
 */
#include "host/program_runner.h"

#include <cstdio>
#include <cstring>

#include "api/vorel.h"
#include "host/library_exports.h"
#include "host/emulator_runner.h"
#include "host/host_runtime.h"
#include "host/target_loader.h"

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The readable name of the global function whose code holds `address`.
std::string FunctionAt(const PlacedTarget& placed, uint32_t address) {
    if (address >= HostFunctionBase && address < HostFunctionBase + HostFunctionLimit) {
        for (const auto& bound : placed.bound)
            if (bound.second == address) return "host function " + bound.first;
        return "a host function";
    }
    return ProgramFunctionAt(placed, address);
}

// ", FILE line N" of the line record that holds the code at `address`;
// empty without line records.
std::string SourceLineAt(const ProgramMachine& machine, uint32_t address) {
    uint32_t position = address - machine.placed.sectionBase[1];
    const DebugLineRecord* best = nullptr;
    // The record wanted is the last one that starts at or before the position, and the list need
    // not be sorted: with records at 0, 10 and 24, position 15 picks the one at 10.
    for (const DebugLineRecord& record : machine.debug.lines)
        if (record.codePosition <= position && (!best || record.codePosition > best->codePosition))
            best = &record;
    // File indexes count from 1, so 0 or an index beyond the table gives no text rather than a
    // wrong name.
    if (!best || best->fileIndex == 0 || best->fileIndex > machine.debug.fileNames.size()) return "";
    return ", " + machine.debug.fileNames[best->fileIndex - 1] + " line " + std::to_string(best->line);
}

// Why a call did not return, as one line.
std::string DescribeFailure(const EmulatorResult& r, const ProgramMachine& machine,
                            const ProgramRunOptions& options) {
    const EmulatorRunner& runner = machine.runner;
    const PlacedTarget& placed = machine.placed;
    const std::string where =
        " in " + FunctionAt(placed, r.eip) + " (instruction at " + Hex(r.eip) + SourceLineAt(machine, r.eip) + ")";
    switch (r.outcome) {
    case EmulatorOutcome::LimitReached:
        return "the program ran past its budget of " + std::to_string(options.instructionBudget) +
               " instructions and was stopped in " + FunctionAt(placed, r.eip);
    case EmulatorOutcome::TimeLimitReached:
        return "the program ran past its time limit of " + std::to_string(options.timeLimitSeconds) +
               " s and was stopped in " + FunctionAt(placed, r.eip);
    case EmulatorOutcome::Interrupted:
        return "the program was interrupted in " + FunctionAt(placed, r.eip);
    case EmulatorOutcome::UnmappedAccess:
        return "memory fault: access to " + Hex(r.faultAddress) + where;
    case EmulatorOutcome::DivideError:
        return "integer division fault" + where;
    case EmulatorOutcome::HostFunctionFailed:
        return "a runtime function refused its arguments: " + runner.HostFailure();
    default:
        return "the processor refused the instruction" + where;
    }
}

// Hands what the program printed so far to the options' output stream.
void PassOutputOn(HostRuntime& runtime, const ProgramRunOptions& options) {
    // Without a stream the text stays in the runtime, where RunLoadedProgram collects it at the
    // end.
    if (!options.streamOutput) return;
    std::string text = runtime.TakeOutput();
    if (!text.empty()) options.streamOutput(text);
}

// Runs one entry; false with `result` filled when the program ended or failed.
bool RunEntry(ProgramMachine& machine, uint32_t entry, const ProgramRunOptions& options,
              ProgramRunResult& result, uint32_t& eax) {
    EmulatorRunner& runner = machine.runner;
    EmulatorCall call;
    call.entry = entry;
    call.instructionLimit = options.instructionBudget;
    // Seconds become microseconds: the default 60 gives 60000000.
    call.timeLimit = options.timeLimitSeconds * 1000000;
    call.stopAddress = options.stopAddress;
    if (options.streamOutput || options.keepGoing) {
        call.keepGoing = [&machine, &options]() {
            PassOutputOn(machine.runtime, options);
            // With no keepGoing option the callback only passes output on and lets the run
            // continue.
            return !options.keepGoing || options.keepGoing();
        };
    }
    EmulatorResult r = runner.Call(call);
    // Passes on what was printed since the last callback, before the outcome is looked at, so that
    // output ahead of a fault is delivered too.
    PassOutputOn(machine.runtime, options);
    if (r.outcome == EmulatorOutcome::Stopped) {
        result.stopped = true;
        result.stopFrameBase = r.ebp;
        return false;
    }
    if (r.outcome == EmulatorOutcome::Exited) {
        result.completed = true;
        result.exitStatus = r.exitStatus;
        return false;
    }
    if (r.outcome != EmulatorOutcome::Returned) {
        result.error = DescribeFailure(r, machine, options);
        return false;
    }
    eax = r.eax;
    return true;
}

bool FindMain(const PlacedTarget& placed, uint32_t& entry) {
    // A name alone is not enough: a global spelled like main counts only if EntryOf also finds an
    // entry for it.
    for (const auto& global : placed.globals)
        if (IsMainFunctionName(global.first) && placed.EntryOf(global.first, entry)) return true;
    return false;
}

}  // namespace

bool LoadProgram(ProgramMachine& machine, const TargetImage& image, std::string& error) {
    machine.debug = DebugPartHeader();
    // Debug data is optional. If it cannot be read, whatever was partly filled in is dropped and
    // the program still loads; failure messages then just lack source lines.
    if (!image.debugPart.empty() && !ReadDebugPartHeader(image.debugPart, machine.debug))
        machine.debug = DebugPartHeader();
    if (!LoadTargetImage(machine.runner, image, machine.runtime.Bindings(), machine.placed, error))
        return false;
    if (!machine.runtime.MapHeap(machine.runner)) {
        error = "the heap cannot be mapped";
        return false;
    }
    // The rest of the program's stack, directly below the runner's own.
    constexpr uint32_t below = EmulatorRunner::StackTop - EmulatorRunner::StackSize;
    constexpr uint32_t extra = EmulatorRunner::ProgramStackSize - EmulatorRunner::StackSize;
    // This region ends exactly where the runner's stack begins, so the two form one unbroken range
    // of ProgramStackSize bytes.
    if (!machine.runner.MapRegion(below - extra, extra, true, false, {})) {
        error = "the stack cannot be mapped";
        return false;
    }
    return true;
}

ProgramRunResult RunLoadedProgram(ProgramMachine& machine, const ProgramRunOptions& options) {
    ProgramRunResult result;
    const PlacedTarget& placed = machine.placed;
    uint32_t mainEntry = 0;
    if (!FindMain(placed, mainEntry)) {
        result.error = "the program has no function main";
        return result;
    }
    uint32_t eax = 0, entry = 0;
    bool going = true;
    if (placed.EntryOf(ConstructionEntrySymbol, entry))
        going = RunEntry(machine, entry, options, result, eax);
    // Here going ends up true only if main returned. After exit, a fault or a stop it is false,
    // and the destruction entry is skipped.
    if (going && (going = RunEntry(machine, mainEntry, options, result, eax))) {
        result.completed = true;
        result.exitStatus = static_cast<int32_t>(eax);
    }
    if (going && placed.EntryOf(DestructionEntrySymbol, entry)) {
        // A fault during destruction must not count as a completed run, so completed is cleared
        // first. If the destruction entry returns, main's status is kept; if it calls exit,
        // RunEntry has set completed and the new status stands.
        int32_t status = result.exitStatus;
        result.completed = false;
        if (RunEntry(machine, entry, options, result, eax)) {
            result.completed = true;
            result.exitStatus = status;
        }
    }
    result.output = machine.runtime.Output();
    return result;
}

ProgramRunResult RunTargetFile(const std::string& path, const ProgramRunOptions& options) {
    ProgramMachine machine;
    TargetImage image;
    ProgramRunResult result;
    // The machine lives only for this call; a caller that wants to inspect it after a stop uses
    // LoadProgram and RunLoadedProgram itself.
    if (!ReadTargetFile(path, image, result.error) || !LoadProgram(machine, image, result.error))
        return result;
    return RunLoadedProgram(machine, options);
}
