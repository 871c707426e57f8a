// Readable and external names of long declarators: each pointer level goes in
// front of the text built so far, and each scope in front of the name, yet the
// time grows with the length of the text, not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "core/internal_names.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"
#include "core/symbol_tree_builders.h"

namespace {

// The external name of f, a pointer to a function, with `levels` pointer levels.
std::string PointerChainName(int64_t levels) {
    return "`C++符號_f!`類型_" + std::string(static_cast<size_t>(levels), '*') + "(c)i";
}

void BM_ReadableExternalName(benchmark::State& state) {
    std::string name = PointerChainName(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ConvertExternalNameToReadable(name.c_str()));
}
BENCHMARK(BM_ReadableExternalName)->RangeMultiplier(4)->Range(1 << 10, 1 << 18);

void BM_TypeToString(benchmark::State& state) {
    TypeDesc type = MakeFundamentalType(KindInt);
    type.modifiers.assign(static_cast<size_t>(state.range(0)), TypeModifier(ModPointer));
    type.modifiers.emplace_back(ModFunction, CallCdecl);
    std::string text;
    for (auto _ : state) benchmark::DoNotOptimize(TypeToString(text, type));
}
BENCHMARK(BM_TypeToString)->RangeMultiplier(4)->Range(1 << 10, 1 << 18);

void BM_ExternalNameOfNestedScopes(benchmark::State& state) {
    ResetCoreTables();
    SymbolRecord* scope = &GlobalSpace;
    for (int64_t i = 0; i < state.range(0); ++i) scope = &trees::Add(*scope, SymNamespace, "ns");
    SymbolRecord& v = trees::AddVariable(*scope, "v");
    std::string name;
    for (auto _ : state) {
        MakeSymbolExternalName(v, name);
        benchmark::DoNotOptimize(name);
    }
    ResetCoreTables();
}
BENCHMARK(BM_ExternalNameOfNestedScopes)->RangeMultiplier(4)->Range(1 << 8, 1 << 14);

}  // namespace
