/*
 * Queries the loaded sample program by code address, for a function's name, range and calling
 * convention or for the innermost scope. The SampleProgramTest fixture supplies the loaded block,
 * its memory and the symbol tree. The last tests load a second time or clear the tables, and check
 * that lookups follow the function table.
 */
#include "debugger/sample_program.h"

namespace dbg {
namespace {

using AddressQueryTest = SampleProgramTest;

struct FunctionCase {
    uint32_t address;
    uint32_t size;  // 0: no function
    uint32_t start;
    const char* name;
    int32_t convention;
};

// Ranges are half-open: main covers offsets 0 to 0xFF, and g, which starts at 0x140 with size
// 0x20, no longer covers 0x160.
TEST_F(AddressQueryTest, FunctionAtAddressGivesQualifiedNameStartSizeAndConvention) {
    const FunctionCase cases[] = {
        {CodeBase, 0x100, CodeBase, "main", 2},
        {CodeBase + 0xFF, 0x100, CodeBase, "main", 2},
        {FStart, 0x40, FStart, "N::C::f", 2},
        {InInnerBlock, 0x40, FStart, "N::C::f", 2},
        {FStart + 0x3F, 0x40, FStart, "N::C::f", 2},
        {InG, 0x20, CodeBase + 0x140, "N::C::g", 1},
        {CodeBase + 0x160, 0, 0, nullptr, 0},  // the end of g
        {CodeBase - 1, 0, 0, nullptr, 0},
    };
    for (const FunctionCase& c : cases) {
        uint32_t start = 0xAAAA;
        int32_t convention = 77;
        // A non-null starting value proves that a failed lookup writes null to the name; start and
        // convention must keep their starting values instead.
        char* name = reinterpret_cast<char*>(1);
        uint32_t size = DescribeFunctionAtAddress(c.address, &start, &name, &convention);
        EXPECT_EQ(size, c.size) << std::hex << c.address;
        if (!c.name) {
            EXPECT_EQ(name, nullptr);
            EXPECT_EQ(start, 0xAAAAu);
            EXPECT_EQ(convention, 77);
            continue;
        }
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(convention, c.convention);
        // The caller owns the returned name and must release it as an array.
        delete[] name;
    }
}

TEST_F(AddressQueryTest, ScopeIsTheInnermostBlockCoveringTheAddress) {
    SymbolRecord* f = Loaded({"N", "C", "f"});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FindScopeAtAddress(InF), f);
    SymbolRecord* block = FindScopeAtAddress(InInnerBlock);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->kind, SymBlock);
    EXPECT_EQ(block->parent, f);
    // Past the block but still inside f, the search falls back to the function itself.
    EXPECT_EQ(FindScopeAtAddress(CodeBase + 0x130), f);  // the block's end
    EXPECT_EQ(FindScopeAtAddress(CodeBase + 0x1000), nullptr);
}

TEST_F(AddressQueryTest, LoaderReturnsTheNumberOfFunctionsLoaded) {
    EXPECT_EQ(loaded, 3u);
    EXPECT_EQ(Debugger.FunctionTable.size(), 3u);
}

TEST_F(AddressQueryTest, ASecondLoadAddsItsFunctionsAfterTheFirst) {
    SymbolRecord* first = FindFunctionAtAddress(InMain);
    EXPECT_EQ(LoadBlock(memory), 3u);
    EXPECT_EQ(Debugger.FunctionTable.size(), 6u);
    // Both loads cover the same addresses, and the earlier entry wins.
    EXPECT_EQ(FindFunctionAtAddress(InMain), first);
}

TEST_F(AddressQueryTest, AfterClearingNothingIsFound) {
    // The handle is taken while its record exists, so the later checks prove that a stale handle
    // is refused after clearing.
    uint32_t handle = Handle({"N", "C"});
    ASSERT_TRUE(IsStructHandle(handle));
    ClearDebugInfoTables();
    char* name = nullptr;
    uint32_t start = 0;
    int32_t convention = 0;
    EXPECT_EQ(DescribeFunctionAtAddress(InMain, &start, &name, &convention), 0u);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(FindScopeAtAddress(InF), nullptr);
    EXPECT_FALSE(IsStructHandle(handle));
    FormatStructName(handle, &name);
    EXPECT_EQ(name, nullptr);
    EXPECT_FALSE(FindStructMemberName(handle, 0, &name));
    Answer a = Evaluate(InMain, "N::counter");
    EXPECT_EQ(a.result, 0);
    EXPECT_FALSE(a.error.empty());
}

TEST_F(AddressQueryTest, ResettingTheGlobalSpaceForgetsTheLoadedFunctions) {
    ResetGlobalSpace();  // what a compile's table reset does
    // The table points into the tree, so it must be emptied with it or it would keep dangling
    // pointers.
    EXPECT_TRUE(Debugger.FunctionTable.empty());
    EXPECT_EQ(FindFunctionAtAddress(InMain), nullptr);
}

}  // namespace
}  // namespace dbg
