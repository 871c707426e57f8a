// Declaration parsing at scale: a long pointer prefix and a long overload set
// must cost time in proportion to their length (the reported complexity is
// the fit over the sizes run).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_tokens.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "parser/declarations/declaration_statements.h"
#include "preprocessor/token_source.h"

namespace {

// Parses every declaration of `tokens` in the global space of a fresh symbol
// tree; false when one does not parse.
bool ParseAllDeclarations(const std::vector<Token>& tokens) {
    ResetCoreTables();
    ResetDiagnostics();
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    ErrorRecord error;
    std::vector<ExprNode> statements;
    ParseOutcome r = ParseParsed;
    while (r == ParseParsed)
        r = ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0);
    EndTokenReplay(saved);
    return r == ParseEnd && DiagnosticReports.ErrorCount == 0;
}

void RunDeclarations(benchmark::State& state, const std::vector<Token>& tokens) {
    for (auto _ : state) {
        if (!ParseAllDeclarations(tokens)) {
            state.SkipWithError("the declarations did not parse");
            break;
        }
    }
    ResetCoreTables();
    state.SetComplexityN(state.range(0));
}

// int * * ... * x ;
void BM_LongPointerPrefix(benchmark::State& state) {
    std::string text = "int ";
    for (int64_t i = 0; i < state.range(0); ++i) text += "* ";
    RunDeclarations(state, BlankSeparatedTokens(text + "x ;"));
}
BENCHMARK(BM_LongPointerPrefix)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// void f ( int ( * ) [ 1 ] ) ; ... void f ( int ( * ) [ n ] ) ;
std::string OverloadDeclarations(int64_t from, int64_t to) {
    std::string text;
    for (int64_t i = from; i <= to; ++i)
        text += "void f ( int ( * ) [ " + std::to_string(i) + " ] ) ; ";
    return text;
}

// The whole set: each declaration is compared with the overloads before it,
// so the total grows with the square of the set (with its cube while one step
// along the set walked the list from its start).
void BM_ManyOverloadsOfOneName(benchmark::State& state) {
    RunDeclarations(state, BlankSeparatedTokens(OverloadDeclarations(1, state.range(0))));
}
BENCHMARK(BM_ManyOverloadsOfOneName)
    ->RangeMultiplier(2)
    ->Range(375, 3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// One more overload after n of them: grows with n.
void BM_OneMoreOverload(benchmark::State& state) {
    const int64_t n = state.range(0);
    if (!ParseAllDeclarations(BlankSeparatedTokens(OverloadDeclarations(1, n)))) {
        state.SkipWithError("the overload set did not parse");
        return;
    }
    std::vector<Token> more = BlankSeparatedTokens(OverloadDeclarations(n + 1, n + 1));
    for (auto _ : state) {
        SavedTokenReplay saved = BeginTokenReplay(more);
        ErrorRecord error;
        std::vector<ExprNode> statements;
        ParseOutcome r =
            ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0);
        EndTokenReplay(saved);
        if (r != ParseParsed || GlobalSpace.children.size() != static_cast<size_t>(n + 1)) {
            state.SkipWithError("the new overload was not declared");
            break;
        }
        RemoveChildRecord(GlobalSpace, GlobalSpace.children.back());
    }
    ResetCoreTables();
    state.SetComplexityN(n);
}
BENCHMARK(BM_OneMoreOverload)
    ->RangeMultiplier(2)
    ->Range(375, 3000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
