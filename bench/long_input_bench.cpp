// Whole compiles of long inputs: a chain of comparisons, each of whose links
// converts the chain so far (taken over, not copied), a parameter list, each
// of whose names is checked against the names before it (in a set), and calls
// nested in their arguments. The time grows with the length, not with its
// square (nor, for the calls, exponentially).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "bench/quiet_compile.h"

namespace {

// `a == a == ... == a` with `terms` operands, returned from a function.
std::string ComparisonChainText(int64_t terms) {
    std::string text = "int a = 1;\nint f() { return a";
    for (int64_t i = 1; i < terms; ++i) text += " == a";
    return text + "; }\nint main() { return f(); }\n";
}

// A function with `count` int parameters p0, p1, ...
std::string ParameterListText(int64_t count) {
    std::string text = "int f(";
    for (int64_t i = 0; i < count; ++i) text += (i ? ", int p" : "int p") + std::to_string(i);
    return text + ") { return p0; }\nint main() { return 0; }\n";
}

// `depth` calls of f nested in each other's argument around a, assigned in main.
std::string NestedCallText(int64_t depth) {
    std::string text = "int a;\nint f(int x) { return x + 1; }\nint main() { int v; v = ";
    for (int64_t i = 0; i < depth; ++i) text += "f(";
    text += "a";
    for (int64_t i = 0; i < depth; ++i) text += ")";
    return text + "; return v; }\n";
}

// Compiles the text once per iteration from a file in a directory of its own.
void CompileRepeatedly(benchmark::State& state, const std::string& text) {
    char directory[] = "/tmp/vorel_long_input_XXXXXX";
    if (!mkdtemp(directory)) {
        state.SkipWithError("cannot make a directory");
        return;
    }
    const std::string source = std::string(directory) + "/unit.cpp";
    {
        std::ofstream out(source, std::ios::binary);
        out << text;
    }
    {
        QuietCompile compile(source);
        for (auto _ : state) {
            if (compile.Run() != 0) {
                state.SkipWithError("the input does not compile cleanly");
                break;
            }
        }
    }
    std::remove(source.c_str());
    rmdir(directory);
    state.SetComplexityN(state.range(0));
}

void BM_ComparisonChain(benchmark::State& state) {
    CompileRepeatedly(state, ComparisonChainText(state.range(0)));
}
BENCHMARK(BM_ComparisonChain)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ParameterList(benchmark::State& state) {
    CompileRepeatedly(state, ParameterListText(state.range(0)));
}
BENCHMARK(BM_ParameterList)
    ->RangeMultiplier(10)
    ->Range(200, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Each call's argument is parsed once, not again by every enclosing call.
void BM_NestedCalls(benchmark::State& state) {
    CompileRepeatedly(state, NestedCallText(state.range(0)));
}
BENCHMARK(BM_NestedCalls)
    ->Arg(8)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
