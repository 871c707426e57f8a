// The debugger targets' shared part: the sample program's memory image, the
// debugger tables emptied and loaded, and answers printed without the
// addresses that change from one load to the next.
#pragma once
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "debugger/debug_tables.h"
#include "debugger/debugger_services.h"
#include "debugger/sample_block.h"
#include "fuzz_support.h"
#include "host/number_value.h"

namespace fuzz {

// The sample program's memory with `block` as its debug block, read through
// FakeMemory::Reader.
inline dbg::FakeMemory& SampleMemory(const std::vector<uint8_t>& block) {
    static dbg::FakeMemory memory;
    memory.Unmap();
    dbg::FillSampleMemory(memory, block);
    dbg::FakeMemory::Current = &memory;
    return memory;
}

// Empties everything a debugging session keeps between two loads.
inline void ResetDebugger() {
    ClearDebugInfoTables();
    ResetDiagnostics();
    if (dbg::FakeMemory::Current) dbg::FakeMemory::Current->reads.clear();
}

// A type word: a loaded record's handle by the record's name, else the number.
inline std::string TypeWord(uint32_t word) {
    const SymbolRecord* r = RecordOfTypeHandle(word);
    return r ? "<" + r->name + ">" : std::to_string(word);
}

// One debugger expression evaluated at a code address, as GetCPPExpress
// answers it. (With the exported entry points the call becomes GetCPPExpress
// with the same arguments, and the two texts are released by DeleteMemory.)
inline std::string Evaluate(uint32_t codeAddress, const char* text) {
    uint32_t* type = nullptr;
    uint32_t length = 0, value = 0, mask = 0;
    double floating = 0;
    char* error = nullptr;
    int32_t result = CompileDebuggerExpression(codeAddress, text, dbg::FrameBase, &type, &length,
                                               &value, &floating, &mask, &error,
                                               dbg::FakeMemory::Reader, HostNumberValue);
    std::string out = std::to_string(result) + " value " + std::to_string(value) + " mask " +
                      std::to_string(mask) + " float " + std::to_string(floating) + " type";
    for (uint32_t i = 0; type && i < length; ++i) out += " " + TypeWord(type[i]);
    if (error) out += std::string(" error ") + error;
    delete[] type;
    delete[] error;
    return out + "\n";
}

}  // namespace fuzz
