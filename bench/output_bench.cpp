// The relocation pass and the target-file writer over a unit of n functions,
// each calling the next, referring to a string literal and a variable, every
// tenth only declared: the time must grow linearly with n, with and without
// the debug part.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "core/compile_state.h"
#include "core/symbol_tree_builders.h"
#include "output/compile_settings.h"
#include "output/relocation_pass.h"
#include "output/target_file.h"
#include "parser/declarations/storage.h"

namespace {

constexpr uint32_t FunctionBytes = 16;

// The target number is the record's own address cut to 32 bits plus a bias of 10. BuildUnit uses
// it for functions and for the variable, while the string literal is named by its area instead.
uint32_t TargetOf(const SymbolRecord& r) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&r)) + 10;
}

// A fresh unit: symbols, code file and relocation records.
void BuildUnit(uint32_t functions) {
    // Each iteration builds its unit anew, so the tables are emptied first; otherwise the symbols
    // and relocation records of earlier iterations would pile up and the measured n would be
    // wrong.
    ResetCoreTables();
    ResetCodegenTables();
    ResetStorageCounters();
    SymbolRecord& data = trees::AddVariable(GlobalSpace, "data");
    data.address = 0;
    StorageSection(data) = 2;
    Storage.WritableDataSize = 4;
    InternStringLiteral("text");
    std::vector<SymbolRecord*> f;
    for (uint32_t i = 0; i < functions; ++i) {
        SymbolRecord& r = trees::AddFunction(GlobalSpace, "f" + std::to_string(i));
        // Functions 9, 19, 29 and so on get address -1, the others 16 * i (f3 lies at 48), so
        // calls to functions without a place in the code are part of the load.
        r.address = i % 10 == 9 ? -1 : static_cast<int32_t>(FunctionBytes * i);
        CodeSize(r) = FunctionBytes;
        f.push_back(&r);
    }
    std::vector<uint8_t> code(FunctionBytes * functions, 0x90);
    // The same temporary file serves all iterations, so writing starts again at its beginning and
    // CodePosition is set to the size just written.
    std::rewind(CodeTempFile);
    if (!code.empty()) std::fwrite(code.data(), code.size(), 1, CodeTempFile);
    CurrentCompile.CodePosition = static_cast<uint32_t>(code.size());
    for (uint32_t i = 0; i < functions; ++i) {
        uint32_t at = FunctionBytes * i;
        // The three places lie at offsets 1, 6 and 11 of the function's 16 bytes: for function 2
        // these are 33, 38 and 43. The remainder makes the last function call the first.
        RelocationRecords.push_back({at + 1, 1, TargetOf(*f[(i + 1) % functions]), RelocRelative32, 0, 0, 0});
        RelocationRecords.push_back({at + 6, 1, StringLiteralArea, RelocAbsolute, 0, 0, 0});
        RelocationRecords.push_back({at + 11, 1, TargetOf(data), RelocAbsolute, 0, 0, 0});
    }
}

void RunOutputStage(benchmark::State& state, uint8_t debug) {
    uint32_t functions = static_cast<uint32_t>(state.range(0));
    DebugInfoSwitch = debug;
    CodeTempFile = std::tmpfile();
    DataTempFile = std::tmpfile();
    ConstDataTempFile = std::tmpfile();
    for (auto _ : state) {
        // Building the unit and opening or closing the target file stay outside the timing; the
        // three vectors are made inside it, so their growth counts.
        state.PauseTiming();
        BuildUnit(functions);
        TargetFile = std::tmpfile();
        state.ResumeTiming();
        std::vector<uint32_t> slots;
        std::vector<SymbolRecord*> externals;
        std::vector<ExternalReference> references;
        // The writer takes what the relocation pass put into the vectors, so it runs after a
        // successful pass and is skipped otherwise.
        bool ok = ResolveRelocations(slots, externals, references) &&
                  WriteTargetFile(externals, references, slots);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        std::fclose(TargetFile);
        TargetFile = nullptr;
        state.ResumeTiming();
    }
    for (std::FILE* file : {CodeTempFile, DataTempFile, ConstDataTempFile}) std::fclose(file);
    // Later benchmarks run in the same process and must not find pointers to closed streams.
    CodeTempFile = DataTempFile = ConstDataTempFile = nullptr;
    DebugInfoSwitch = 0;
    ResetCodegenTables();
    ResetCoreTables();
    state.SetComplexityN(state.range(0));
}

void BM_RelocateAndWriteTarget(benchmark::State& state) { RunOutputStage(state, 0); }
BENCHMARK(BM_RelocateAndWriteTarget)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_RelocateAndWriteTargetWithDebugPart(benchmark::State& state) { RunOutputStage(state, 1); }
BENCHMARK(BM_RelocateAndWriteTargetWithDebugPart)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

}  // namespace
