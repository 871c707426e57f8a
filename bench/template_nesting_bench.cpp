// Whole compiles of one declaration whose template argument lists nest n deep,
// closed by "> >" or left open: the cost of reading nested lists per level.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/quiet_compile.h"

namespace {

// "template<class T> struct A{}; A<A<...A<int> ...> > x;" (closed) or without
// any ">" (open), written to a file of its own; empty when it cannot be written.
std::string NestedListPath(int64_t depth, bool closed) {
    std::string text = "template<class T> struct A{};\n";
    for (int64_t i = 0; i < depth; ++i) text += "A<";
    text += "int";
    for (int64_t i = 0; closed && i < depth; ++i) text += " >";
    text += " x;\n";
    std::string path = "/tmp/vorel_nested_" + std::string(closed ? "closed_" : "open_") +
                       std::to_string(depth) + ".cpp";
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out.good() ? path : "";
}

void BM_NestedTemplateArguments(benchmark::State& state) {
    const std::string source = NestedListPath(state.range(0), state.range(1) != 0);
    if (source.empty()) {
        state.SkipWithError("cannot write the nested unit");
        return;
    }
    {
        QuietCompile compile(source);
        for (auto _ : state) benchmark::DoNotOptimize(compile.Run());
    }
    std::remove(source.c_str());
    state.counters["levels"] = static_cast<double>(state.range(0));
}
// depth, closed (1) or open (0)
BENCHMARK(BM_NestedTemplateArguments)
    ->ArgsProduct({{2, 4, 6, 8, 16, 30}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
