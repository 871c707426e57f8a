// Searches below stacked virtual diamonds: each level doubles the paths to the
// bottom class, but every path passes through the shared virtual bases, so the
// time grows with the depth, not with 2 to the depth.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/class_relations.h"
#include "core/name_lookup.h"
#include "core/symbol_tree_builders.h"

namespace {

// The top class of `depth` stacked diamonds over a bottom class holding x.
SymbolRecord& BuildDiamonds(int64_t depth) {
    ResetCoreTables();
    SymbolRecord& bottom = trees::AddClass(GlobalSpace, "L0");
    trees::AddVariable(bottom, "x");
    return *trees::StackVirtualDiamonds(GlobalSpace, bottom, static_cast<int>(depth)).back().l;
}

void BM_InheritedLookupThroughDiamonds(benchmark::State& state) {
    SymbolRecord& top = BuildDiamonds(state.range(0));
    for (auto _ : state) {
        BasePath path;
        uint8_t ambiguous = 0;
        SymbolRecord* found = LookupName("x", &top, LookupInherited, nullptr, &path, &ambiguous);
        if (!found) {
            state.SkipWithError("x was not found");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    ResetCoreTables();
}
BENCHMARK(BM_InheritedLookupThroughDiamonds)->RangeMultiplier(4)->Range(8, 2048);

void BM_BaseClassPathThroughDiamonds(benchmark::State& state) {
    SymbolRecord& top = BuildDiamonds(state.range(0));
    SymbolRecord* bottom = FindChildByName(GlobalSpace, "L0");
    for (auto _ : state) {
        BasePath path;
        if (FindBaseClassPath(bottom, &top, nullptr, &path, nullptr, nullptr) != UniqueBase) {
            state.SkipWithError("the bottom is not a unique base");
            break;
        }
        benchmark::DoNotOptimize(path);
    }
    ResetCoreTables();
}
BENCHMARK(BM_BaseClassPathThroughDiamonds)->RangeMultiplier(4)->Range(8, 2048);

void BM_ConstructionThroughDiamonds(benchmark::State& state) {
    SymbolRecord& top = BuildDiamonds(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ClassNeedsConstruction(&top));
    ResetCoreTables();
}
BENCHMARK(BM_ConstructionThroughDiamonds)->RangeMultiplier(4)->Range(8, 2048);

}  // namespace
