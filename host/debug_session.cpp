/*
 * Runs a target program on the emulator up to a source line, then lets the library answer
 * questions about the machine as it stands there. StopAtLine does the work in order: line to code
 * position, program load, run, debug information load; the evaluating calls rely on the stop
 * address and frame base it leaves behind. The library reads target memory through a plain
 * callback, so each query that reads memory first sets a file-wide machine pointer with a
 * MachineScope.
 */
#include "host/debug_session.h"

#include "api/vorel.h"
#include "host/frame_setup.h"
#include "host/host_paths.h"
#include "host/library_exports.h"

namespace {

// The machine the library's reads go to while a session asks it something.
const EmulatorRunner* DebuggedMachine = nullptr;

// The callback has no context parameter, so the machine comes from the global; outside a
// MachineScope it reads nothing and answers 0.
int32_t VOREL_CDECL ReadDebuggedMemory(uint32_t address, void* buffer, uint32_t size) {
    return DebuggedMachine && DebuggedMachine->Read(address, buffer, size) ? 1 : 0;
}

// Points the memory callback at a machine for the life of one query.
struct MachineScope {
    explicit MachineScope(const EmulatorRunner& machine) { DebuggedMachine = &machine; }
    // Resets to null rather than to an earlier machine, so scopes must not be nested.
    ~MachineScope() { DebuggedMachine = nullptr; }
};

// The number (from 1) of the debug records' file named `sourceFile`: the
// same path, else the same last component; 1 when none is.
uint32_t SourceFileIndex(const DebugPartHeader& header, const std::string& sourceFile) {
    if (sourceFile.empty()) return 1;
    for (size_t k = 0; k < header.fileNames.size(); ++k)
        if (header.fileNames[k] == sourceFile) return static_cast<uint32_t>(k + 1);
    // Runs only after no full path matched, so a file of the same name in another directory cannot
    // win over an exact match.
    for (size_t k = 0; k < header.fileNames.size(); ++k)
        if (PathFileName(header.fileNames[k]) == PathFileName(sourceFile))
            return static_cast<uint32_t>(k + 1);
    return 1;
}

// The highest line of the file that has code.
uint32_t LastLine(const DebugPartHeader& header, uint32_t fileIndex) {
    // Stays 0 for a file without records, which makes the search in StopAtLine give up after its
    // first step.
    uint32_t last = 0;
    for (const DebugLineRecord& record : header.lines)
        if (record.fileIndex == fileIndex && record.line > last) last = record.line;
    return last;
}

// Where the code of the next line record after `position` begins: a stop
// moved past a function's frame setup stays within its line.
uint32_t NextLinePosition(const DebugPartHeader& header, uint32_t position) {
    // All records are scanned, so their order does not matter; all ones means that no record
    // follows.
    uint32_t next = 0xFFFFFFFFu;
    for (const DebugLineRecord& record : header.lines)
        if (record.codePosition > position && record.codePosition < next) next = record.codePosition;
    return next;
}

bool Refuse(std::string& error, const std::string& why) {
    error = why;
    return false;
}

}  // namespace

DebugSession::~DebugSession() {
    if (functionsLoaded_ != 0) Library().ClearDebugInfo();
}

bool DebugSession::StopAtLine(const std::string& targetPath, uint32_t line,
                              const ProgramRunOptions& options, std::string& error,
                              const std::string& sourceFile) {
    TargetImage image;
    if (!ReadTargetFile(targetPath, image, error)) return false;
    if (image.debugPart.empty()) return Refuse(error, targetPath + " has no debug information");
    if (!ReadDebugPartHeader(image.debugPart, header_))
        return Refuse(error, targetPath + ": the debug part is damaged");
    uint32_t position = 0;
    stopLine_ = line;
    const uint32_t file = SourceFileIndex(header_, sourceFile);
    while (!FindLineStart(header_, file, stopLine_, position))
        if (++stopLine_ > LastLine(header_, file))
            return Refuse(error, "line " + std::to_string(line) + " and the lines after it have no code");
    position = PastFrameSetup(image.code, position, NextLinePosition(header_, position));
    if (!LoadProgram(machine_, image, error)) return false;
    ProgramRunOptions runOptions = options;
    // Must follow LoadProgram, because CodeAddress adds the base at which the code section was
    // placed.
    stopAddress_ = runOptions.stopAddress = CodeAddress(position);
    run_ = RunLoadedProgram(machine_, runOptions);
    if (!run_.stopped)
        return Refuse(error, run_.completed ? "the program ended without reaching line " +
                                                  std::to_string(line)
                                            : run_.error);
    frameBase_ = run_.stopFrameBase;
    const PlacedTarget& placed = machine_.placed;
    // Has to be in place before the load below, which is handed an address in the machine's memory
    // and the callback to read it.
    MachineScope scope(machine_.runner);
    functionsLoaded_ = Library().LoadCPPDebugInfo(placed.debugPartAddress + header_.blockOffset,
                                        ReadDebuggedMemory, placed.sectionBase[1],
                                        placed.sectionBase[2], placed.sectionBase[3],
                                        placed.sectionBase[4]);
    if (functionsLoaded_ == 0) return Refuse(error, "the debug information could not be loaded");
    return true;
}

DebugAnswer DebugSession::Evaluate(const std::string& expression) const {
    return EvaluateAt(stopAddress_, frameBase_, expression);
}

DebugAnswer DebugSession::EvaluateAt(uint32_t codeAddress, uint32_t frameBase,
                                     const std::string& expression) const {
    MachineScope scope(machine_.runner);
    return EvaluateDebugExpression(codeAddress, frameBase, expression, ReadDebuggedMemory);
}

// Needs no MachineScope, as no memory callback is passed.
FunctionAnswer DebugSession::FunctionAt(uint32_t address) { return DebugFunctionAt(address); }

std::string FormatDebugAnswer(const DebugAnswer& answer, const EmulatorRunner& machine) {
    MachineScope scope(machine);
    return FormatDebugAnswer(answer, ReadDebuggedMemory);
}

std::string DescribeNamedType(const DebugAnswer& answer, const EmulatorRunner& machine) {
    MachineScope scope(machine);
    return DescribeNamedType(answer, ReadDebuggedMemory);
}
