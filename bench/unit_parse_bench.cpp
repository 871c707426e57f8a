// Declaration parsing of whole generated units: the unit is opened as the main
// source and declarations are parsed at global scope until its end, as the
// translation-unit loop does; lines and tokens per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/generated_unit.h"
#include "codegen/assembler.h"
#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "host/instruction_encoder.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/declaration_tables.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"

namespace {

// The first diagnostic the host was given in this parse, with its code and line.
std::string FirstDiagnostic;

extern "C" int32_t VOREL_CDECL KeepFirstDiagnostic(int32_t code, const char* texts,
                                                   const char* const*, const int32_t* lines,
                                                   const int32_t*) {
    if (FirstDiagnostic.empty())
        FirstDiagnostic = "diagnostic " + std::to_string(code) + " at line " +
                          std::to_string(lines[0]) + ": " + texts;
    return 0;
}

// The core, declaration, preprocessor and diagnostic tables as a new compile finds them.
void ResetFrontEnd() {
    ResetCoreTables();
    ResetDeclarationTables();
    ResetDiagnostics();
    ResetPreprocessor();
    ResetCodegenTables();
    FirstDiagnostic.clear();
}

// Parses every declaration of the unit at `path`; empty, or why the unit did
// not parse cleanly to its end (it cannot be opened, a declaration stopped the
// loop, or something was reported).
std::string ParseUnitFile(const std::string& path) {
    if (!OpenMainSourceFile(path.c_str())) return "cannot open the generated unit";
    ErrorRecord error;
    std::vector<ExprNode> statements;
    ParseOutcome r = ParseParsed;
    while (r == ParseParsed)
        r = ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0);
    if (!FirstDiagnostic.empty()) return FirstDiagnostic;
    if (r == ParseEnd && DiagnosticReports.ErrorCount == 0) return "";
    return "the declaration loop stopped with outcome " + std::to_string(r) + " at line " +
           std::to_string(CurrentTokenPosition.line);
}

void BM_ParseGeneratedUnit(benchmark::State& state) {
    const std::string& path = BenchmarkUnitPath(state);
    if (path.empty()) return;
    UnitNumberCallback numbers;
    const int64_t tokens = CountSourceTokens(path);
    ResetFrontEnd();
    if (tokens < 0) {
        state.SkipWithError("the generated unit does not lex");
        return;
    }
    DiagnosticCallback = KeepFirstDiagnostic;
    // Function bodies are compiled as the declarations end: through the host's
    // encoder into temporary files, as in a compile.
    HostInstructionEncoder = HostEncodeInstruction;
    DataTempFile = std::tmpfile();
    CodeTempFile = std::tmpfile();
    ConstDataTempFile = std::tmpfile();
    std::string failure;  // kept past the loop: the error message points into it
    for (auto _ : state) {
        failure = ParseUnitFile(path);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
        state.PauseTiming();  // the tables' teardown is no part of the parse
        ResetFrontEnd();
        state.ResumeTiming();
    }
    ResetFrontEnd();
    DiagnosticCallback = nullptr;
    HostInstructionEncoder = nullptr;
    for (std::FILE** file : {&DataTempFile, &CodeTempFile, &ConstDataTempFile}) {
        if (*file) std::fclose(*file);
        *file = nullptr;
    }
    SetUnitRates(state, state.range(0), tokens);
}
BENCHMARK(BM_ParseGeneratedUnit)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
