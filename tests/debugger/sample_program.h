// A loaded sample program: its debug block, and the process memory it
// describes (globals, a heap object, a stopped frame of a member function).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "debugger/debug_tables.h"
#include "debugger/debugger_services.h"
#include "debugger/debug_block_builder.h"
#include "debugger/sample_block.h"
#include "host/number_value.h"

namespace dbg {

// What one expression query gave.
struct Answer {
    int32_t result = 0;
    std::vector<uint32_t> type;
    uint32_t value = 0;
    double floating = 0;
    uint32_t mask = 0;
    std::string error;
    bool typeNull = true, errorNull = true;
};

inline Answer Evaluate(uint32_t codeAddress, const char* text) {
    Answer a;
    uint32_t* type = nullptr;
    uint32_t length = 0;
    char* error = nullptr;
    a.result = CompileDebuggerExpression(codeAddress, text, FrameBase, &type, &length, &a.value,
                                         &a.floating, &a.mask, &error, FakeMemory::Reader,
                                         HostNumberValue);
    a.typeNull = type == nullptr;
    a.errorNull = error == nullptr;
    if (type) a.type.assign(type, type + length);
    if (error) a.error = error;
    delete[] type;
    delete[] error;
    return a;
}

// The text the reporter composes for an error of the code (first line).
inline std::string MessageOf(uint32_t code, const std::string& firstText = "") {
    ErrorRecord e;
    e.code = code;
    e.firstText = firstText;
    std::vector<std::string> lines;
    int32_t files[5], lineNumbers[5], columns[5];
    ComposeDiagnostic(e, lines, files, lineNumbers, columns);
    return lines.empty() ? "" : lines[0];
}

inline uint32_t HandleOf(const SymbolRecord* r) { return TypeHandleOfRecord(r); }

// A loaded record by its path of names from the global space.
inline SymbolRecord* Loaded(std::initializer_list<const char*> path) {
    SymbolRecord* r = &GlobalSpace;
    for (const char* name : path) {
        r = FindChildByName(*r, name);
        if (!r) return nullptr;
    }
    return r;
}

class SampleProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearDebugInfoTables();
        ResetDiagnostics();
        block = BuildSampleBlock(types);
        FillSampleMemory(memory, block);
        loaded = LoadBlock(memory);
    }
    void TearDown() override {
        ClearDebugInfoTables();
        FakeMemory::Current = nullptr;
    }
    uint32_t Handle(std::initializer_list<const char*> path) { return HandleOf(Loaded(path)); }

    SampleTypes types;
    std::vector<uint8_t> block;
    FakeMemory memory;
    uint32_t loaded = 0;
};

}  // namespace dbg
