// Lexer speed: tokens per second over a generated 100,000-line GBK source.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_source.h"

namespace {

const char* GeneratedSourcePath() {
    static std::string path;
    if (!path.empty()) return path.c_str();
    path = "/tmp/vorel_lexer_bench_source.cpp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    for (int i = 0; i < 100000; ++i) {
        switch (i % 4) {
        case 0: std::fprintf(f, "int 变量%d = a%d * 0x%X + 1.5e-3; // 注释 %d\r\n", i, i, i, i); break;
        case 1: std::fprintf(f, "if (p->next != nullptr && q[%d] <<= 2) { s += \"文字\\n\"; }\n", i); break;
        case 2: std::fprintf(f, "/* block %d */ Type::member(x, y, 'c', ...);\r", i); break;
        default: std::fprintf(f, "\tfor (i = 0; i < n; ++i) total /= values[i] - %d;\n", i); break;
        }
    }
    std::fclose(f);
    return path.c_str();
}

void BM_LexGeneratedFile(benchmark::State& state) {
    const char* path = GeneratedSourcePath();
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
BENCHMARK(BM_LexGeneratedFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
