// A compute-bound program on the emulator, run as the tool runs it (no
// instruction count, a time limit) and with an instruction budget (which makes
// the emulator count every instruction): loop iterations per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/host_compile.h"
#include "host/program_runner.h"

namespace {

constexpr int64_t kIterations = 2000000;

const char* const kProgram =
    "extern \"C\" int printf(const char*, ...);\n"
    "unsigned mix(int n) { unsigned h = 1;\n"
    "  for (int i = 0; i < n; i++) { h = h * 31 + (unsigned)i; if (h & 1) h ^= 0x5555; }\n"
    "  return h; }\n"
    "int main() { printf(\"%u\\n\", mix(2000000)); return 0; }\n";

// The program compiled once; the target's path, empty when it failed.
std::string CompiledTarget() {
    static std::string target;
    if (!target.empty()) return target;
    std::string base = "/tmp/vorel_emulator_bench_" + std::to_string(getpid());
    std::ofstream(base + ".cpp", std::ios::binary) << kProgram;
    if (CompileWithHost(base + ".cpp", base + ".krx", HostCompileOptions()) == 0) target = base + ".krx";
    std::remove((base + ".cpp").c_str());
    return target;
}

void BM_RunComputeBoundProgram(benchmark::State& state) {
    std::string target = CompiledTarget();
    if (target.empty()) return state.SkipWithError("the program does not compile");
    ProgramRunOptions options;
    if (state.range(0)) options.instructionBudget = 10000000000ull;
    for (auto _ : state) {
        ProgramRunResult result = RunTargetFile(target, options);
        if (!result.completed) return state.SkipWithError(result.error.c_str());
    }
    state.SetLabel(state.range(0) ? "counted" : "free");
    state.counters["iterations_per_second"] = benchmark::Counter(
        static_cast<double>(kIterations) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunComputeBoundProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
