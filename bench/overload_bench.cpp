// Calls resolved among many overloads and with many arguments: each candidate
// is met once in one walk of its scope, and each argument is ranked once per
// candidate, so the time grows with overloads times arguments.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_parse.h"
#include "bench/bench_tokens.h"
#include "core/diagnostics.h"
#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "parser/expressions/expression_parser.h"
#include "preprocessor/token_source.h"

namespace {

SymbolRecord& AddFunction(const char* name, const std::vector<TypeDesc>& parameters) {
    bool first = !FindChildByName(GlobalSpace, name);
    SymbolRecord& f = AppendChildRecord(GlobalSpace, SymVariable, name);
    // the name map holds the first of the overloads; the walk finds the rest
    if (first) EnterChildName(GlobalSpace, f);
    f.type = MakeFundamentalType(KindInt);
    TypeModifier function(ModFunction, CallCdecl);
    for (size_t i = 0; i < parameters.size(); ++i) {
        ParamDesc p;
        p.name = "p";
        p.type = parameters[i];
        p.position = static_cast<uint32_t>(i + 1);
        function.parameters.push_back(p);
    }
    f.type.modifiers.push_back(function);
    return f;
}

TypeDesc ReferenceTo(SymbolRecord& cls) {
    TypeDesc t = MakeRecordType(&cls);
    t.modifiers.emplace_back(ModReference);
    return t;
}

// "f ( a , a , ... )" with `arguments` arguments, a an int variable.
std::vector<Token> CallTokens(int arguments) {
    std::vector<Token> tokens;
    AddToken(tokens, "f");
    AddToken(tokens, "(");
    for (int i = 0; i < arguments; ++i) {
        if (i) AddToken(tokens, ",");
        AddToken(tokens, "a");
    }
    AddToken(tokens, ")");
    return tokens;
}

void CallRepeatedly(benchmark::State& state, const std::vector<Token>& tokens) {
    SymbolRecord& a = AppendChildRecord(GlobalSpace, SymVariable, "a");
    EnterChildName(GlobalSpace, a);
    a.type = MakeFundamentalType(KindInt);
    for (auto _ : state) {
        ExprNode result;
        ParseOutcome r = ParseReplayedExpression(tokens, result);
        if (r != ParseParsed) {
            state.SkipWithError("the call did not resolve");
            break;
        }
        if (result.children.empty() || !result.children[0].value.symbol) {
            state.SkipWithError("no function was called");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    ResetCoreTables();
}

// f(C0&) ... f(Cn-1&) refuse the int variable; the last f(int) takes it.
void BM_CallAmongOverloads(benchmark::State& state) {
    ResetCoreTables();
    ResetDiagnostics();
    int overloads = static_cast<int>(state.range(0));
    std::vector<SymbolRecord*> classes;
    for (int i = 0; i < overloads; ++i) {
        SymbolRecord& c = AppendChildRecord(GlobalSpace, SymClass, ("C" + std::to_string(i)).c_str());
        EnterChildName(GlobalSpace, c);
        c.state = StateDefined;
        c.address = 4;
        classes.push_back(&c);
    }
    for (SymbolRecord* c : classes) AddFunction("f", {ReferenceTo(*c)});
    AddFunction("f", {MakeFundamentalType(KindInt)});
    SymbolRecord* first = FindChildByName(GlobalSpace, "f");
    if (!first || SameNamedRecordsFrom(*first).size() != classes.size() + 1) {
        state.SkipWithError("the overloads are not one set");
        return;
    }
    CallRepeatedly(state, CallTokens(1));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CallAmongOverloads)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// f(int, ..., int) called with as many arguments.
void BM_CallWithManyArguments(benchmark::State& state) {
    ResetCoreTables();
    ResetDiagnostics();
    int arguments = static_cast<int>(state.range(0));
    AddFunction("f", std::vector<TypeDesc>(arguments, MakeFundamentalType(KindInt)));
    CallRepeatedly(state, CallTokens(arguments));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CallWithManyArguments)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
