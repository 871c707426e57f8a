// The stand-in host as a debugger: a program compiled with debug information
// runs on the emulator to the first instruction of a source line, the
// library's debugger services load the debug information from the machine's
// memory and answer questions about the machine as it stands there. Only the
// exported interface is used; every array the library hands out is released.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/debug_answers.h"
#include "host/debug_part_layout.h"
#include "host/program_runner.h"

class DebugSession {
public:
    DebugSession() = default;
    DebugSession(const DebugSession&) = delete;
    DebugSession& operator=(const DebugSession&) = delete;
    // Drops the debug information the session loaded.
    ~DebugSession();

    // Loads the target file, runs it until the first instruction of `line` of
    // its main source file and loads the debug information from the machine's
    // memory. A line without code stands for the next line that has code; a
    // line that starts a function stops past its frame setup, where its
    // parameters and locals are in place. False with a message when any step
    // fails.
    // `sourceFile` names the source file as it was compiled: its number in
    // the debug records, which with a precompiled header is not the first
    // (the header's files come first); empty: the first file.
    bool StopAtLine(const std::string& targetPath, uint32_t line, const ProgramRunOptions& options,
                    std::string& error, const std::string& sourceFile = std::string());

    uint32_t StopAddress() const { return stopAddress_; }
    // The line the run stopped at: the line asked for, or the next with code.
    uint32_t StopLine() const { return stopLine_; }
    uint32_t FrameBase() const { return frameBase_; }
    uint32_t FunctionsLoaded() const { return functionsLoaded_; }
    // The address of a code position of the program.
    uint32_t CodeAddress(uint32_t position) const { return machine_.placed.sectionBase[1] + position; }
    const DebugPartHeader& Header() const { return header_; }
    const ProgramRunResult& Run() const { return run_; }
    const EmulatorRunner& Machine() const { return machine_.runner; }

    // An expression in the scope of the stop address against the stopped frame.
    DebugAnswer Evaluate(const std::string& expression) const;
    DebugAnswer EvaluateAt(uint32_t codeAddress, uint32_t frameBase,
                           const std::string& expression) const;
    static FunctionAnswer FunctionAt(uint32_t address);

private:
    ProgramMachine machine_;
    DebugPartHeader header_;
    ProgramRunResult run_;
    uint32_t stopAddress_ = 0;
    uint32_t stopLine_ = 0;
    uint32_t frameBase_ = 0;
    uint32_t functionsLoaded_ = 0;
};

// One answer as the tool prints it; for an object of a fundamental type its
// value is read from the machine.
std::string FormatDebugAnswer(const DebugAnswer& answer, const EmulatorRunner& machine);
// The names of an answer's class or enum type, read from the machine.
std::string DescribeNamedType(const DebugAnswer& answer, const EmulatorRunner& machine);
