// Class completion of large classes: many polymorphic bases (slot copies and
// second copies), deep chains of overriding classes (slot search through
// every level, class paths growing by one per level), and many members placed
// one by one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/virtual_base_table.h"
#include "declarations/class_builders.h"
#include "parser/declarations/class_completion.h"
#include "parser/declarations/declaration_tables.h"

namespace {

void ResetAll() {
    ResetCoreTables();
    ResetDeclarationTables();
}

// A completed class with a virtual function f and an int member.
SymbolRecord& PolymorphicClass(const std::string& name,
                               const std::vector<classes::BaseSpec>& bases) {
    SymbolRecord& c = classes::BeginClass(GlobalSpace, name, bases);
    classes::AddVirtual(c, "f");
    classes::AddMember(c, "m", classes::Type(KindInt));
    CompleteClass(&c, 0);
    return c;
}

// One class deriving from `count` polymorphic bases, all but the first at an
// offset other than 0 (a second slot copy each), completed per iteration.
void BM_CompleteClassWithManyBases(benchmark::State& state) {
    ResetAll();
    std::vector<classes::BaseSpec> bases;
    for (int64_t i = 0; i < state.range(0); ++i)
        bases.push_back({&PolymorphicClass("B" + std::to_string(i), {})});
    size_t slots = VtableSlotTable.size();
    for (auto _ : state) {
        SymbolRecord& d = classes::BeginClass(GlobalSpace, "D", bases);
        classes::AddMethod(d, "f");
        if (CompleteClass(&d, 0) != ParseParsed) {
            state.SkipWithError("completion failed");
            break;
        }
        benchmark::DoNotOptimize(d.address);
        GlobalSpace.nameMap.erase("D");
        GlobalSpace.children.pop_back();
        VtableSlotTable.resize(slots);
    }
    ResetAll();
}
BENCHMARK(BM_CompleteClassWithManyBases)->RangeMultiplier(10)->Range(10, 1000);

// A chain of `depth` classes, each deriving from the one before and
// overriding f; the whole chain is declared and completed per iteration.
void BM_CompleteDeepChain(benchmark::State& state) {
    for (auto _ : state) {
        ResetAll();
        SymbolRecord* base = &PolymorphicClass("C0", {});
        for (int64_t i = 1; i < state.range(0); ++i)
            base = &PolymorphicClass("C" + std::to_string(i), {{base}});
        benchmark::DoNotOptimize(base->address);
    }
    ResetAll();
}
BENCHMARK(BM_CompleteDeepChain)->RangeMultiplier(4)->Range(16, 4096);

// A chain of classes each deriving virtually from the one before. Each level
// holds two copies of its virtual base's slot block (one reached through its
// own table pointer, one through the base's), so the slot table doubles with
// every level: the depths stay small.
void BM_CompleteVirtualChain(benchmark::State& state) {
    for (auto _ : state) {
        ResetAll();
        SymbolRecord* base = &PolymorphicClass("V0", {});
        for (int64_t i = 1; i < state.range(0); ++i)
            base = &PolymorphicClass("V" + std::to_string(i), {{base, true}});
        benchmark::DoNotOptimize(base->address);
    }
    ResetAll();
}
BENCHMARK(BM_CompleteVirtualChain)->DenseRange(4, 16, 4);

// A class of `count` members (ints, chars, bit fields) placed and completed.
void BM_PlaceAndCompleteManyMembers(benchmark::State& state) {
    TypeDesc bitField = classes::Type(KindInt);
    bitField.modifiers.emplace_back(ModBitField, 5);
    const TypeDesc types[] = {classes::Type(KindInt), classes::Type(KindChar), bitField};
    for (auto _ : state) {
        ResetAll();
        SymbolRecord& k = classes::BeginClass(GlobalSpace, "K");
        for (int64_t i = 0; i < state.range(0); ++i)
            classes::AddMember(k, "m" + std::to_string(i), types[i % 3]);
        classes::AddVirtual(k, "f");
        CompleteClass(&k, 0);
        benchmark::DoNotOptimize(k.address);
    }
    ResetAll();
}
BENCHMARK(BM_PlaceAndCompleteManyMembers)->RangeMultiplier(10)->Range(100, 10000);

}  // namespace
