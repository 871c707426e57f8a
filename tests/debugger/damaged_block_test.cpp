// Damaged debug blocks: every byte of a real block overwritten in turn with
// words that lengths, counts, kinds and indices fear most, and the block cut
// short at every length. Each load must end cleanly and leave only records
// the queries can use; the sanitizer build watches every step.
#include <algorithm>
#include <vector>

#include "debugger/sample_program.h"

namespace dbg {
namespace {

// Every record below the global space, without recursion.
std::vector<const SymbolRecord*> AllRecords() {
    std::vector<const SymbolRecord*> out, work{&GlobalSpace};
    while (!work.empty()) {
        const SymbolRecord* r = work.back();
        work.pop_back();
        for (const SymbolRecord& child : r->children) {
            out.push_back(&child);
            work.push_back(&child);
        }
    }
    return out;
}

bool IsLoadedKind(uint32_t kind) {
    return kind == SymNamespace || kind == SymVariable || kind == SymClass || kind == SymEnum ||
           kind == SymBlock;
}

// What every load must leave: records of loaded kinds only, resolved types
// and bases, functions of the table in the tree.
void ExpectUsableTree() {
    std::vector<const SymbolRecord*> records = AllRecords();
    for (const SymbolRecord* r : records) {
        ASSERT_TRUE(IsLoadedKind(r->kind));
        if (r->kind == SymVariable) {
            ASSERT_TRUE(r->type.category == CategoryFundamental || r->type.category == CategoryRecord);
            if (r->type.category == CategoryRecord) {
                ASSERT_NE(r->type.base.record, nullptr);
            }
        }
        for (const BaseEntry& base : r->bases) {
            ASSERT_NE(base.baseClass, nullptr);
            ASSERT_EQ(base.baseClass->kind, SymClass);
        }
    }
    for (const SymbolRecord* f : Debugger.FunctionTable)
        ASSERT_NE(std::find(records.begin(), records.end(), f), records.end());
}

// The host's queries over whatever was loaded.
void RunEveryQuery() {
    for (uint32_t at : {InMain, InF, InInnerBlock, InG, CodeBase + 0x160}) {
        char* name = nullptr;
        uint32_t start = 0;
        int32_t convention = 0;
        DescribeFunctionAtAddress(at, &start, &name, &convention);
        delete[] name;
    }
    for (const char* text : {"obj.r", "vobj.b", "pv->b", "this->x", "y + p", "*text", "arr[1]",
                             "N::Green", "(N::Base*)pm", "next->next", "inner"})
        Evaluate(InInnerBlock, text);
    for (const SymbolRecord* r : AllRecords()) {
        uint32_t handle = HandleOf(r);
        IsStructHandle(handle);
        char* name = nullptr;
        FormatStructName(handle, &name);
        delete[] name;
        for (uint32_t i = 0; i < 8; ++i) {
            name = nullptr;
            FindStructMemberName(handle, i, &name);
            delete[] name;
        }
        name = nullptr;
        FindEnumValueName(handle, 5, &name);
        delete[] name;
    }
}

class DamagedBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearDebugInfoTables();
        block = BuildSampleBlock(types);
        FillSampleMemory(memory, block);
    }
    void TearDown() override {
        ClearDebugInfoTables();
        FakeMemory::Current = nullptr;
    }
    void LoadAndQuery(const std::vector<uint8_t>& damaged) {
        memory.Map(BlockBase, damaged);
        LoadBlock(memory);
        ExpectUsableTree();
        RunEveryQuery();
        ClearDebugInfoTables();
    }

    SampleTypes types;
    std::vector<uint8_t> block;
    FakeMemory memory;
};

// The offsets are shared out among four tests that may run side by side.
class CorruptedFieldTest : public DamagedBlockTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CorruptedFieldTest, EveryFieldCorruptedInTurn) {
    const uint32_t words[] = {0,       1,          2,          7,          types.c,
                              1000,    0x00100000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF4,
                              0xFFFFFFFF};
    for (size_t at = GetParam(); at + 4 <= block.size(); at += 4) {
        for (uint32_t w : words) {
            SCOPED_TRACE(testing::Message() << "offset " << at << " word " << w);
            std::vector<uint8_t> damaged = block;
            for (int i = 0; i < 4; ++i) damaged[at + i] = static_cast<uint8_t>(w >> (8 * i));
            LoadAndQuery(damaged);
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, CorruptedFieldTest, ::testing::Values(0, 1, 2, 3));

TEST_F(DamagedBlockTest, BlocksCutShortAtEveryLength) {
    for (size_t length = 0; length < block.size(); ++length) {
        SCOPED_TRACE(length);
        LoadAndQuery(std::vector<uint8_t>(block.begin(), block.begin() + length));
        if (HasFatalFailure()) return;
    }
}

TEST_F(DamagedBlockTest, TheUndamagedBlockStillLoadsWhole) {
    LoadAndQuery(block);
    memory.Map(BlockBase, block);
    EXPECT_EQ(LoadBlock(memory), 3u);
    EXPECT_EQ(Evaluate(InInnerBlock, "inner + p").value, 105u);
}

}  // namespace
}  // namespace dbg
