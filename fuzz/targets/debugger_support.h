// The debugger targets' shared part: the sample program's memory image, its
// debug information loaded and dropped through the exports, and answers
// printed without the handles that change from one load to the next.
#pragma once
#include <string>
#include <vector>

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

// LoadCPPDebugInfo over the sample memory, as a debugging host calls it.
inline uint32_t LoadSampleDebugInfo() {
    dbg::FakeMemory::Current->reads.clear();
    return LoadCPPDebugInfo(dbg::BlockBase, dbg::FakeMemory::Reader, dbg::CodeBase,
                            dbg::DataBase, dbg::ZeroBase, dbg::ConstBase);
}

// A type name for a handle through GetStructName, or null for a value that is
// no loaded handle.
inline bool StructName(uint32_t handle, std::string& name) {
    char* text = nullptr;
    GetStructName(handle, &text);
    if (!text) return false;
    name = TakeLibraryText(text);
    return true;
}

// A type word: a loaded class's or enum's handle by its name, else the number.
inline std::string TypeWord(uint32_t word) {
    std::string name;
    return StructName(word, name) ? "<" + name + ">" : std::to_string(word);
}

// Where an expression is evaluated: a code address, the frame stopped there
// and the memory it is read from.
struct EvaluationPoint {
    uint32_t codeAddress;
    uint32_t frameBase;
    ReadMemoryCallbackFn readMemory;
};

// A code address of the sample program, with its stopped frame.
inline EvaluationPoint InSample(uint32_t codeAddress) {
    return {codeAddress, dbg::FrameBase, dbg::FakeMemory::Reader};
}

// One GetCPPExpress answer; the handles of its type description are added to
// `handles` when given.
inline std::string Evaluate(const EvaluationPoint& at, const char* text,
                            std::vector<uint32_t>* handles = nullptr) {
    uint32_t* type = nullptr;
    uint32_t length = 0, value = 0, mask = 0;
    double floating = 0;
    char* error = nullptr;
    int32_t result = GetCPPExpress(at.codeAddress, text, at.frameBase, &type, &length, &value,
                                   &floating, &mask, &error, at.readMemory, HostNumberValue);
    std::string out = std::to_string(result) + " value " + std::to_string(value) + " mask " +
                      std::to_string(mask) + " float " + std::to_string(floating) + " type";
    for (uint32_t i = 0; type && i < length; ++i) {
        out += " " + TypeWord(type[i]);
        if (handles) handles->push_back(type[i]);
    }
    if (error) out += " error " + TakeLibraryText(error);
    DeleteMemory(type);
    return out + "\n";
}

}  // namespace fuzz
