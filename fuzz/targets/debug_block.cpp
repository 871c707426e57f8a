// A debug block, as the debugged process's memory holds it, loaded with
// LoadCPPDebugInfo in place of the sample program's; then the name and
// address queries on every handle and function it reveals and on a few
// arbitrary values, and expressions against what it loaded. An input is the
// block, optionally followed by ExpressionMark and expressions, one a line
// (without them, three fixed expressions are asked).
#include <algorithm>
#include <iterator>

#include "core/symbol_record.h"
#include "debugger/debug_tables.h"
#include "debugger_support.h"

namespace {

std::vector<uint8_t> CanaryBlock;

// Separates the block from the expressions that follow it.
constexpr char ExpressionMark[] = "\n#expressions\n";
constexpr size_t MaxExpressions = 8;

// The expressions asked when the input gives none.
const char* const FixedExpressions[] = {"this->next->x + p + inner",
                                        "N::counter + arr[1] + pm->b + pv->b", "shape"};

// An input split into its block and its expressions (the fixed ones when
// it has no mark).
struct BlockInput {
    std::vector<uint8_t> block;
    std::vector<std::string> expressions;
};

BlockInput SplitInput(const uint8_t* data, size_t size) {
    BlockInput in;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t mark = bytes.rfind(ExpressionMark);
    if (mark == std::string::npos) {
        in.block.assign(data, data + size);
        in.expressions.assign(std::begin(FixedExpressions), std::end(FixedExpressions));
        return in;
    }
    in.block.assign(data, data + mark);
    std::string rest = bytes.substr(mark + sizeof ExpressionMark - 1);
    for (size_t start = 0; start <= rest.size() && in.expressions.size() < MaxExpressions;) {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        // The host hands the text up to its first NUL.
        in.expressions.push_back(rest.substr(start, end - start).c_str());
        start = end + 1;
    }
    return in;
}

// The handles of every loaded class and enum below `r`, and the code
// positions of its functions and blocks, as the loaded tree reveals them.
void CollectLoaded(const SymbolRecord& r, std::vector<uint32_t>& handles,
                   std::vector<uint32_t>& addresses) {
    if (r.kind == SymClass || r.kind == SymEnum) handles.push_back(TypeHandleOfRecord(&r));
    if ((r.kind == SymVariable || r.kind == SymBlock) && CodeSize(r) != 0)
        addresses.push_back(static_cast<uint32_t>(r.address));
    for (const SymbolRecord& c : r.children) CollectLoaded(c, handles, addresses);
}

// IsStruct, GetStructName, the first members and a few enumerators of one value.
std::string QueryHandle(uint32_t handle) {
    std::string name = "-";
    fuzz::StructName(handle, name);
    std::string out = name + " struct " + std::to_string(IsStruct(handle));
    for (uint32_t i = 0; i < 64; ++i) {
        char* member = nullptr;
        bool found = GetStructMemberName(handle, i, &member) != 0;
        std::string text = fuzz::TakeLibraryText(member);
        if (!found) break;
        out += " " + text;
    }
    for (int32_t value : {0, 1, 5, -1, 0x7FFFFFFF}) {
        char* enumerator = nullptr;
        bool found = GetEnumValueName(handle, value, &enumerator) != 0;
        std::string text = fuzz::TakeLibraryText(enumerator);
        if (found) out += " =" + text;
    }
    return out + "\n";
}

// GetFunctionInfoFromAddr of one address; the function's start and end are
// added to `more` when it finds one.
std::string QueryAddress(uint32_t address, std::vector<uint32_t>* more) {
    uint32_t start = 0;
    char* name = nullptr;
    int32_t convention = 0;
    uint32_t size = GetFunctionInfoFromAddr(address, &start, &name, &convention);
    if (size && more) {
        more->push_back(start);
        more->push_back(start + size - 1);
        more->push_back(start + size);
    }
    return std::to_string(size) + " " + std::to_string(start - dbg::CodeBase) + " " +
           fuzz::TakeLibraryText(name) + " " + std::to_string(convention) + "\n";
}

// Values that are no handle and addresses outside every function, some of
// them taken from the input.
std::vector<uint32_t> ArbitraryValues(const std::vector<uint8_t>& block) {
    std::vector<uint32_t> values = {0, 1, 0xFFFFFFFFu, dbg::CodeBase, dbg::BlockBase};
    for (size_t i = 0; i + 4 <= block.size() && i < 16; i += 4)
        values.push_back(block[i] | block[i + 1] << 8 | block[i + 2] << 16 |
                         static_cast<uint32_t>(block[i + 3]) << 24);
    return values;
}

std::string LoadAndQuery(const BlockInput& in) {
    const std::vector<uint8_t>& block = in.block;
    fuzz::SampleMemory(block);
    std::string out = "loaded " + std::to_string(fuzz::LoadSampleDebugInfo()) + "\n";
    std::vector<uint32_t> handles, addresses = {dbg::InMain, dbg::InF, dbg::InInnerBlock, dbg::InG};
    CollectLoaded(GlobalSpace, handles, addresses);
    const fuzz::EvaluationPoint inner = fuzz::InSample(dbg::InInnerBlock),
                                inMain = fuzz::InSample(dbg::InMain);
    // Each expression inside the member function's inner block and in main.
    for (const std::string& e : in.expressions)
        out += fuzz::Evaluate(inner, e.c_str(), &handles) + fuzz::Evaluate(inMain, e.c_str(), &handles);
    std::vector<uint32_t> arbitrary = ArbitraryValues(block);
    // Handles print by name: their values change from one load to the next.
    for (uint32_t handle : handles) out += QueryHandle(handle);
    for (uint32_t value : arbitrary) {
        if (std::find(handles.begin(), handles.end(), value) == handles.end())
            out += QueryHandle(value);
    }
    std::vector<uint32_t> revealed;
    for (uint32_t address : addresses) out += QueryAddress(address, &revealed);
    for (uint32_t address : revealed) out += QueryAddress(address, nullptr);
    for (uint32_t address : arbitrary) out += QueryAddress(address, nullptr);
    ClearDebugInfo();
    return out;
}

std::string RunCanary() { return LoadAndQuery(SplitInput(CanaryBlock.data(), CanaryBlock.size())); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dbg::SampleTypes types;
    CanaryBlock = dbg::BuildSampleBlock(types);
    fuzz::MaybeWriteCanary(CanaryBlock.data(), CanaryBlock.size());
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadAndQuery(SplitInput(data, size));
    TheCanary.Check();
    return 0;
}
