// Expression parsing over nested parentheses: each level's lookahead of "("
// must not parse its operand again, so the time grows with the depth, not
// with 2 to the depth. Operator chains over variables: each operator takes
// its left operand over instead of copying it, so the time grows with the
// number of terms, not with its square.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_parse.h"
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

// `groups` copies of the group, then ";": each "(" of it fails as the start of
// an operand, and every operand that ends there meets it again.
std::vector<Token> FailingGroupTokens(const std::vector<const char*>& group, int groups) {
    std::vector<Token> tokens;
    for (int i = 0; i < groups; ++i)
        for (const char* text : group) AddToken(tokens, text);
    AddToken(tokens, ";");
    return tokens;
}

// `a + a + ... + a` with `terms` operands.
std::vector<Token> ChainTokens(int terms) {
    std::vector<Token> tokens;
    for (int i = 0; i < terms; ++i) {
        if (i) AddToken(tokens, "+");
        AddToken(tokens, "a");
    }
    return tokens;
}

// Parses the tokens as one expression in a global space of int variables a
// and b, once per iteration; `what` names the input in the skip message. With
// `fails`, the parse must fail instead.
void ParseRepeatedly(benchmark::State& state, const std::vector<Token>& tokens, const char* what,
                     bool fails = false) {
    ResetCoreTables();
    ResetDiagnostics();
    for (const char* name : {"a", "b"}) {
        SymbolRecord& v = AppendChildRecord(GlobalSpace, SymVariable, name);
        EnterChildName(GlobalSpace, v);
        v.type = MakeFundamentalType(KindInt);
    }
    for (auto _ : state) {
        ExprNode result;
        ParseOutcome r = ParseReplayedExpression(tokens, result);
        if ((r == ParseParsed) == fails) {
            state.SkipWithError(what);
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    ResetCoreTables();
}

void BM_NestedParentheses(benchmark::State& state) {
    ParseRepeatedly(state, NestedTokens(static_cast<int>(state.range(0))), "the nesting did not parse");
}
BENCHMARK(BM_NestedParentheses)->Arg(1)->Arg(10)->Arg(20)->Arg(30);

void BM_OperatorChain(benchmark::State& state) {
    ParseRepeatedly(state, ChainTokens(static_cast<int>(state.range(0))), "the chain did not parse");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OperatorChain)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// `(!a(` and its kin, whose every "(" fails to start an operand.
const std::vector<const char*> FailingGroups[] = {
    {"(", "!", "a", "("},
    {"(", "-", "a", "("},
    {"(", "&", "a", "("},
    {"sizeof", "(", "!", "a", "("},
    {"(", "(", "int", ")", "a", "("},
};

void BM_FailingGroups(benchmark::State& state) {
    const std::vector<const char*>& group = FailingGroups[state.range(0)];
    ParseRepeatedly(state, FailingGroupTokens(group, static_cast<int>(state.range(1))),
                    "the groups did not fail", true);
}
BENCHMARK(BM_FailingGroups)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {10, 100, 1000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
