// Whole compiles of generated programs through CompileCppFile with the
// stand-in host's callbacks: source to target file, lines per second.
#include <benchmark/benchmark.h>

#include "bench/generated_program.h"
#include "bench/quiet_compile.h"

namespace {

void BM_CompileGeneratedProgram(benchmark::State& state) {
    const int64_t lines = state.range(0);
    const std::string source = GeneratedProgramPath(lines, ProgramDialect::Cpp);
    if (source.empty()) {
        state.SkipWithError("cannot write the generated program");
        return;
    }
    QuietCompile compile(source);
    for (auto _ : state) {
        if (compile.Run() != 0) {
            state.SkipWithError("the generated program does not compile cleanly");
            break;
        }
    }
    state.counters["lines_per_second"] = benchmark::Counter(
        static_cast<double>(lines) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileGeneratedProgram)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
