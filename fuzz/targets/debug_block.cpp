// A debug block, as the debugged process's memory holds it, loaded in place of
// the sample program's; then every address, handle and name query over what
// was loaded, and a few expressions.
#include "debugger_support.h"

namespace {

std::vector<uint8_t> CanaryBlock;

// Handles, names and members of every loaded record below `r`.
void QueryRecords(const SymbolRecord& r, std::string& out) {
    uint32_t handle = TypeHandleOfRecord(&r);
    char* name = nullptr;
    FormatStructName(handle, &name);
    out += std::to_string(r.kind) + " " + r.name + " struct " +
           std::to_string(IsStructHandle(handle)) + " " + (name ? name : "-");
    delete[] name;
    for (uint32_t i = 0; i < 64; ++i) {
        char* member = nullptr;
        if (!FindStructMemberName(handle, i, &member)) break;
        out += std::string(" ") + member;
        delete[] member;
    }
    for (int32_t value : {0, 1, 5}) {
        char* enumerator = nullptr;
        if (FindEnumValueName(handle, value, &enumerator)) out += std::string(" =") + enumerator;
        delete[] enumerator;
    }
    out += "\n";
    for (const SymbolRecord& c : r.children) QueryRecords(c, out);
}

std::string LoadAndQuery(const std::vector<uint8_t>& block) {
    fuzz::SampleMemory(block);
    fuzz::ResetDebugger();
    uint32_t loaded = dbg::LoadBlock(*dbg::FakeMemory::Current);
    std::string out = "loaded " + std::to_string(loaded) + "\n";
    QueryRecords(GlobalSpace, out);
    for (uint32_t address : {dbg::InMain, dbg::InF, dbg::InInnerBlock, dbg::InG}) {
        uint32_t start = 0;
        char* name = nullptr;
        int32_t convention = 0;
        uint32_t size = DescribeFunctionAtAddress(address, &start, &name, &convention);
        out += std::to_string(size) + " " + std::to_string(start) + " " + (name ? name : "-") +
               " " + std::to_string(convention) + "\n";
        delete[] name;
    }
    out += fuzz::Evaluate(dbg::InInnerBlock, "this->next->x + p + inner") +
           fuzz::Evaluate(dbg::InMain, "N::counter + arr[1] + pm->b + pv->b");
    fuzz::ResetDebugger();
    return out;
}

std::string RunCanary() { return LoadAndQuery(CanaryBlock); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dbg::SampleTypes types;
    CanaryBlock = dbg::BuildSampleBlock(types);
    fuzz::MaybeWriteSeed(CanaryBlock.data(), CanaryBlock.size());
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadAndQuery(std::vector<uint8_t>(data, data + size));
    TheCanary.Check();
    return 0;
}
