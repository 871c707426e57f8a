// A program compiled with debug information through CompileCppFile, loaded on
// the emulator and run to the first instruction of a source line: a real
// program's memory image for the debugger targets, read through a
// ReadMemoryCallback over the machine.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compile_support.h"
#include "host/debug_part_layout.h"
#include "host/program_runner.h"

namespace fuzz {

class StoppedProgram {
public:
    // Compiles `source` and runs it to `line`; stops the process when any step fails.
    void Start(const char* source, uint32_t line) {
        std::string path = ScratchPath("program.cpp");
        WriteFile(path, source, std::strlen(source));
        CompileRequest request;
        request.source = path;
        request.debugInfo = 1;
        std::vector<uint8_t> file;
        std::string result = CompileThroughExport(request, &file);
        TargetImage image;
        std::string error;
        if (result.rfind("result 0 ", 0) != 0 || !ReadTargetImage(file, image, error) ||
            !ReadDebugPartHeader(image.debugPart, header_) ||
            !FindLineStart(header_, 1, line, stopPosition_) ||
            !LoadProgram(machine_, image, error))
            Fail(result + error);
        ProgramRunOptions options;
        options.stopAddress = StopAddress();
        ProgramRunResult run = RunLoadedProgram(machine_, options);
        if (!run.stopped) Fail("the program did not stop: " + run.error);
        frameBase_ = run.stopFrameBase;
        Current = this;
    }

    uint32_t StopAddress() const { return machine_.placed.sectionBase[1] + stopPosition_; }
    uint32_t FrameBase() const { return frameBase_; }

    // LoadCPPDebugInfo over the machine's memory.
    uint32_t LoadDebugInfo() const {
        const PlacedTarget& placed = machine_.placed;
        return LoadCPPDebugInfo(placed.debugPartAddress + header_.blockOffset, Read,
                                placed.sectionBase[1], placed.sectionBase[2],
                                placed.sectionBase[3], placed.sectionBase[4]);
    }

    // The ReadMemoryCallback over the started program.
    static int32_t VOREL_CDECL Read(uint32_t address, void* buffer, uint32_t size) {
        return Current && Current->machine_.runner.Read(address, buffer, size) ? 1 : 0;
    }

private:
    [[noreturn]] static void Fail(const std::string& why) {
        std::fprintf(stderr, "the debugged program cannot be started:\n%s\n", why.c_str());
        std::abort();
    }

    static inline StoppedProgram* Current = nullptr;
    ProgramMachine machine_;
    DebugPartHeader header_;
    uint32_t stopPosition_ = 0;
    uint32_t frameBase_ = 0;
};

}  // namespace fuzz
