// Lexer speed: tokens per second through the token source over generated GBK
// units of 10,000, 100,000 and 1,000,000 lines: mixed lines of every line end,
// and the declaration units the parse benchmark reads (so the two compare).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/generated_unit.h"
#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_source.h"

namespace {

// Writes a unit of `lines` lines mixing GBK identifiers, literals and
// comments, CR LF, LF and lone CR line ends; false when it cannot be written.
bool WriteMixedLinesUnit(const std::string& path, int64_t lines) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (int64_t i = 0; i < lines; ++i) {
        long n = static_cast<long>(i);
        switch (i % 4) {
        case 0: std::fprintf(f, "int 变量%ld = a%ld * 0x%lX + 1.5e-3; // 注释 %ld\r\n", n, n, n, n); break;
        case 1: std::fprintf(f, "if (p->next != nullptr && q[%ld] <<= 2) { s += \"文字\\n\"; }\n", n); break;
        case 2: std::fprintf(f, "/* block %ld */ Type::member(x, y, 'c', ...);\r", n); break;
        default: std::fprintf(f, "\tfor (i = 0; i < n; ++i) total /= values[i] - %ld;\n", n); break;
        }
    }
    return std::fclose(f) == 0;
}

// The generated unit of `lines` lines, written once per run.
const char* MixedLinesUnitPath(int64_t lines) {
    static std::map<int64_t, std::string> written;
    std::map<int64_t, std::string>::iterator found = written.find(lines);
    if (found != written.end()) return found->second.c_str();
    std::string path = "/tmp/vorel_lexer_bench_" + std::to_string(lines) + ".cpp";
    if (!WriteMixedLinesUnit(path, lines)) return nullptr;
    return written.emplace(lines, path).first->second.c_str();
}

void BM_LexGeneratedFile(benchmark::State& state) {
    const char* path = MixedLinesUnitPath(state.range(0));
    if (!path) {
        state.SkipWithError("cannot write the generated source");
        return;
    }
    int64_t tokens = 0;
    for (auto _ : state) {
        if (!OpenMainSourceFile(path)) {
            state.SkipWithError("cannot open the generated source");
            return;
        }
        Token t;
        while (GetNextToken(Preprocessor, t) == TokenDelivered) ++tokens;
    }
    ResetPreprocessor();
    state.counters["tokens_per_second"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LexGeneratedFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The declaration units: directives taken, macros expanded, bodies lexed whole.
void BM_LexGeneratedUnit(benchmark::State& state) {
    const std::string& path = BenchmarkUnitPath(state);
    if (path.empty()) return;
    UnitNumberCallback numbers;
    int64_t tokens = 0;
    for (auto _ : state) {
        tokens = CountSourceTokens(path);
        if (tokens < 0) {
            state.SkipWithError("the generated unit does not lex");
            break;
        }
        state.PauseTiming();  // the macro table's teardown is no part of the lexing
        ResetPreprocessor();
        state.ResumeTiming();
    }
    ResetPreprocessor();
    SetUnitRates(state, state.range(0), tokens);
}
BENCHMARK(BM_LexGeneratedUnit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
