// Class parsing at scale: many members, many bases, long base chains and deep
// nesting of named classes must cost time in proportion to their size (the
// reported complexity is the fit over the sizes run).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_tokens.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "parser/declarations/declaration_services.h"
#include "preprocessor/token_source.h"

namespace {

// Parses every class statement of `tokens` in the global space of a fresh
// symbol tree; false when one does not parse or an error was reported.
bool ParseAllClasses(const std::vector<Token>& tokens) {
    ResetCoreTables();
    ResetDiagnostics();
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    ErrorRecord error;
    ParseOutcome r = ParseParsed;
    while (r == ParseParsed) r = ParseClassDefinitionStatement(&GlobalSpace, error);
    EndTokenReplay(saved);
    return r == ParseEnd && DiagnosticReports.ErrorCount == 0;
}

void RunClasses(benchmark::State& state, const std::vector<Token>& tokens) {
    for (auto _ : state) {
        if (!ParseAllClasses(tokens)) {
            state.SkipWithError("the classes did not parse");
            break;
        }
    }
    ResetCoreTables();
    state.SetComplexityN(state.range(0));
}

std::string Name(const char* prefix, int64_t i) { return prefix + std::to_string(i); }

// struct C { int m0 ; int m1 ; ... } ;
void BM_ClassWithManyMembers(benchmark::State& state) {
    std::string text = "struct C { ";
    for (int64_t i = 0; i < state.range(0); ++i) text += "int " + Name("m", i) + " ; ";
    RunClasses(state, BlankSeparatedTokens(text + "} ;"));
}
BENCHMARK(BM_ClassWithManyMembers)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// struct B0 { } ; ... struct D : B0 , virtual B1 , ... { } ;
void BM_ClassWithManyBases(benchmark::State& state) {
    std::string bases, text;
    for (int64_t i = 0; i < state.range(0); ++i) {
        text += "struct " + Name("B", i) + " { int x ; } ; ";
        bases += std::string(i ? " , " : "") + (i % 2 ? "virtual " : "") + Name("B", i);
    }
    RunClasses(state, BlankSeparatedTokens(text + "struct D : " + bases + " { int y ; } ;"));
}
BENCHMARK(BM_ClassWithManyBases)
    ->RangeMultiplier(2)
    ->Range(250, 2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// struct A0 { } ; struct A1 : A0 { } ; ... each deriving from the one before.
void BM_LongBaseChain(benchmark::State& state) {
    std::string text = "struct A0 { int a ; } ; ";
    for (int64_t i = 1; i < state.range(0); ++i)
        text += "struct " + Name("A", i) + " : " + Name("A", i - 1) + " { int a ; } ; ";
    RunClasses(state, BlankSeparatedTokens(text));
}
BENCHMARK(BM_LongBaseChain)
    ->RangeMultiplier(2)
    ->Range(250, 2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// struct N0 { struct N1 { ... } ; } ; : nested classes wait for their first use.
void BM_DeeplyNestedNamedClasses(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i) text += "struct " + Name("N", i) + " { ";
    for (int64_t i = 0; i < state.range(0); ++i) text += "} ; ";
    RunClasses(state, BlankSeparatedTokens(text));
}
BENCHMARK(BM_DeeplyNestedNamedClasses)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
