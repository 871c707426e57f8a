// Expression parsing over nested parentheses: each level's lookahead of "("
// must not parse its operand again, so the time grows with the depth, not
// with 2 to the depth.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_tokens.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "parser/expressions/expression_parser.h"
#include "preprocessor/token_source.h"

namespace {

std::vector<Token> NestedTokens(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "( ";
    text += "a + b";
    for (int i = 0; i < depth; ++i) text += " )";
    return BlankSeparatedTokens(text);
}

void BM_NestedParentheses(benchmark::State& state) {
    ResetCoreTables();
    ResetDiagnostics();
    for (const char* name : {"a", "b"}) {
        SymbolRecord& v = AppendChildRecord(GlobalSpace, SymVariable, name);
        EnterChildName(GlobalSpace, v);
        v.type = MakeFundamentalType(KindInt);
    }
    std::vector<Token> tokens = NestedTokens(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SavedTokenReplay saved = BeginTokenReplay(tokens);
        ErrorRecord error;
        ExprNode result;
        std::vector<Token> consumed;
        ParseOutcome r = ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
        EndTokenReplay(saved);
        if (r != ParseParsed) {
            state.SkipWithError("the nesting did not parse");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    ResetCoreTables();
}
BENCHMARK(BM_NestedParentheses)->Arg(1)->Arg(10)->Arg(20)->Arg(30);

}  // namespace
