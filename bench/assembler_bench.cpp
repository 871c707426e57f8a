// Assembling a list with many labels: every statement places a label and
// jumps to labels behind and ahead of it, so the time must grow linearly with
// the number of labels.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "codegen/assembler.h"
#include "codegen/instr_list.h"
#include "codegen/mnemonic_table.h"
#include "host/instruction_encoder.h"
#include "core/compile_state.h"

namespace {

AsmInstruction LabelRecord(uint32_t code, uint32_t kind, uint32_t value, uint32_t extra) {
    AsmInstruction r{};
    r.code = code;
    r.operands[0].kind = kind;
    r.operands[0].value = value;
    r.operands[0].extra = extra;
    r.file = 1;
    r.line = 1;
    return r;
}

// Label i, a short jump back to it and a near jump ahead to label i + 1.
void BuildLabelledList(InstrList& list, uint32_t labels) {
    for (uint32_t i = 0; i < labels; ++i) {
        AppendInstr(list, LabelRecord(AsmOpCompilerLabel, OpNone, i, 0));
        AppendInstr(list, LabelRecord(MnJNZ, OpLabelRef, 0, i));
        AppendInstr(list, LabelRecord(MnJMP, OpLabelRef, 0, i + 1));
    }
    AppendInstr(list, LabelRecord(AsmOpCompilerLabel, OpNone, labels, 0));
}

void BM_AssembleManyLabels(benchmark::State& state) {
    uint32_t labels = static_cast<uint32_t>(state.range(0));
    InstrList list;
    InitInstrList(list);
    BuildLabelledList(list, labels);
    HostInstructionEncoder = HostEncodeInstruction;
    for (auto _ : state) {
        CodeTempFile = std::tmpfile();
        CurrentCompile.CodePosition = 0;
        ResetCodegenTables();
        if (!CodeTempFile || !AssembleInstructionList(list)) state.SkipWithError("assembly failed");
        if (CodeTempFile) std::fclose(CodeTempFile);
    }
    CodeTempFile = nullptr;
    HostInstructionEncoder = nullptr;
    ResetCodegenTables();
    ClearInstrList(list);
    state.SetComplexityN(labels);
}
BENCHMARK(BM_AssembleManyLabels)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
