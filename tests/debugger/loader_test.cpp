/*
 * Encodes debug blocks with DebugBlockBuilder, places them in fake process memory, loads them and
 * checks the symbol tree, the function table and the reads that result. Much of the input is
 * damaged, cyclic, too deep or cut short, to pin down what a failed load keeps and what it drops.
 * The loaded records live in global tables, so tests that load more than once clear them in
 * between unless the mixing is the point. The number a load returns counts the functions it
 * entered, which is how the tests tell a partial load from a full one.
 */
#include <algorithm>
#include <new>

#include "debugger/block_reader.h"
#include "debugger/debug_load_context.h"
#include "debugger/sample_program.h"

namespace dbg {
namespace {

// Clears the global tables on both sides of a test, so records neither arrive from an earlier test
// nor stay for a later one.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ClearDebugInfoTables(); }
    void TearDown() override {
        ClearDebugInfoTables();
        // LoadBlock leaves Current pointing at the fixture's own memory member, which dies with
        // the fixture.
        FakeMemory::Current = nullptr;
    }
    // Loads the block from BlockBase with nothing else mapped.
    uint32_t Load(const std::vector<uint8_t>& block) {
        // Tests load several blocks at the same BlockBase; dropping the old mapping keeps a
        // shorter block from being followed by leftover bytes of a longer one.
        memory.Unmap();
        memory.Map(BlockBase, block);
        return LoadBlock(memory);
    }
    uint32_t Load(DebugBlockBuilder& b) { return Load(b.Finish()); }

    FakeMemory memory;
};

std::vector<uint32_t> ModifierKinds(const SymbolRecord& r) {
    std::vector<uint32_t> kinds;
    for (const TypeModifier& m : r.type.modifiers) kinds.push_back(m.kind);
    return kinds;
}

TEST_F(LoaderTest, TypeWordsBecomeModifiersInOrderAndReferencesResolveForward) {
    DebugBlockBuilder b;
    b.Variable("a", Plain, 0, 2, {Arr, 3, Ptr, Int});
    // The variable p takes the next index itself, so the class written after it gets that index
    // plus one. The check on Class below confirms the guess.
    uint32_t later = b.NextIndex() + 1;
    b.Variable("p", Plain, 4, 2, {Ptr, later});
    EXPECT_EQ(b.Class("Later", 4, false, {}), later);
    Load(b);
    SymbolRecord* a = Loaded({"a"});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ModifierKinds(*a), (std::vector<uint32_t>{ModArray, ModPointer}));
    // The word after Arr becomes the argument of the array modifier, and Int ends the list as the
    // base type, so {Arr, 3, Ptr, Int} gives two modifiers.
    EXPECT_EQ(a->type.modifiers[0].argument.word, 3u);
    EXPECT_EQ(a->type.base.word, KindInt);
    EXPECT_EQ(a->address, static_cast<int32_t>(DataBase));
    SymbolRecord* p = Loaded({"p"});
    EXPECT_EQ(p->type.category, CategoryRecord);
    EXPECT_EQ(p->type.base.record, Loaded({"Later"}));
}

// A bad reference does not fail the load. The variable stays with base void, whether the index is
// far past the last record or belongs to a namespace, and a class drops such bases but is kept
// itself.
TEST_F(LoaderTest, ATypeReferenceNamingNoClassOrEnumMakesTheTypeVoid) {
    DebugBlockBuilder b;
    uint32_t ns = b.Namespace("N");
    b.Variable("beyond", Plain, 0, 2, {Ptr, 1000});
    b.Variable("space", Plain, 0, 2, {Ptr, 1});
    b.Variable("nameSpace", Plain, 0, 2, {ns});
    b.Variable("below", Plain, 0, 2, {0xFFFFFFF0});
    b.Class("D", 4, false, {{ns, 0, 0}, {77, 0, 0}});
    Load(b);
    for (const char* name : {"beyond", "space", "nameSpace", "below"}) {
        SymbolRecord* v = Loaded({name});
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->type.category, CategoryFundamental) << name;
        EXPECT_EQ(v->type.base.word, KindVoid) << name;
    }
    EXPECT_TRUE(Loaded({"D"})->bases.empty());
}

// Each case puts one bad record inside namespace N, between a good function and a good variable.
// What was read before the failure stays, N included, but the bad record and all that follows it
// are absent.
TEST_F(LoaderTest, ARecordThatFailsIsNotLeftInTheTree) {
    struct Case {
        const char* what;
        std::function<void(DebugBlockBuilder&)> damaged;
    } cases[] = {
        {"kind word", [](DebugBlockBuilder& b) { b.CountRecord(); b.Word(9); }},
        {"storage", [](DebugBlockBuilder& b) { b.Variable("bad", 3, 0, 2, {Int}); }},
        {"section", [](DebugBlockBuilder& b) { b.Variable("bad", Plain, 0, 5, {Int}); }},
        {"convention", [](DebugBlockBuilder& b) { b.Function("bad", Plain, 3, 0, 4); }},
        {"bit-field width", [](DebugBlockBuilder& b) { b.Variable("bad", Plain, 0, 2, {Bits, 33, Int}); }},
        {"inner reference", [](DebugBlockBuilder& b) { b.Variable("bad", Plain, 0, 2, {Ptr, Ref, Int}); }},
        {"endless pointers", [](DebugBlockBuilder& b) {
             // A hundred pointer words with no base type to end them.
             b.Variable("bad", Plain, 0, 2, std::vector<uint32_t>(100, Ptr));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDebugInfoTables();
        DebugBlockBuilder b;
        b.Function("before", Plain, Cdecl, 0, 4);
        b.Namespace("N", [&] { c.damaged(b); });
        b.Variable("after", Plain, 0, 2, {Int});
        // The one function counted is "before"; the bad function of the convention case adds
        // nothing.
        EXPECT_EQ(Load(b), 1u);
        SymbolRecord* n = Loaded({"N"});
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(n->children.empty());
        EXPECT_EQ(FindChildByName(*n, "bad"), nullptr);
        EXPECT_EQ(Loaded({"after"}), nullptr);  // reading stopped at the failure
        EXPECT_EQ(FindFunctionAtAddress(CodeBase), Loaded({"before"}));
    }
}

// The storage value 7 makes the second local fail. The function and its first local remain in the
// tree, yet the function is neither counted nor found by address.
TEST_F(LoaderTest, AFunctionWhoseChildrenFailedStaysOutOfTheFunctionTable) {
    DebugBlockBuilder b;
    b.Function("f", Plain, Cdecl, 0, 0x10, [&] {
        b.Variable("ok", Plain, 8, NoSection, {Int});
        b.Variable("bad", 7, 8, NoSection, {Int});
    });
    EXPECT_EQ(Load(b), 0u);
    ASSERT_NE(Loaded({"f", "ok"}), nullptr);
    EXPECT_EQ(FindFunctionAtAddress(CodeBase), nullptr);
}

TEST_F(LoaderTest, AFailedLoadLeavesTheNumberingOfTheNextLoadIntact) {
    // Two little-endian words: kind 0 and a count of 1, with no bytes for the promised child.
    EXPECT_EQ(Load(std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}), 0u);
    EXPECT_TRUE(GlobalSpace.children.empty());
    SampleTypes types;
    std::vector<uint8_t> block = BuildSampleBlock(types);
    FillSampleMemory(memory, block);
    EXPECT_EQ(LoadBlock(memory), 3u);
    // The sample refers to its classes by index, so a shifted numbering would give obj another
    // type. Here obj is at 0x28, its base Right at 8 and r at 0, which makes 0x30.
    EXPECT_EQ(Evaluate(InMain, "obj.r").value, DataBase + 0x30);
}

TEST_F(LoaderTest, BlocksGetDistinctGeneratedNames) {
    DebugBlockBuilder b;
    b.Function("f", Plain, Cdecl, 0, 0x10, [&] {
        b.Block(0, 4);
        b.Block(4, 4);
    });
    Load(b);
    SymbolRecord* f = Loaded({"f"});
    ASSERT_EQ(f->children.size(), 2u);
    EXPECT_NE(f->children.front().name, f->children.back().name);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(f->children.front().name.rfind(AnonymousSymbolPrefix, 0), 0u);
}

// Reloading after a clear must not depend on what was loaded before: found by
// the debug-block fuzz target, whose canary block loaded a second time named
// its inner block "..._00000001".
TEST_F(LoaderTest, ABlockLoadedAgainAfterAClearGetsTheSameGeneratedNames) {
    DebugBlockBuilder b;
    b.Function("f", Plain, Cdecl, 0, 0x10, [&] { b.Block(0, 4); });
    std::vector<uint8_t> block = b.Finish();
    Load(block);
    ASSERT_EQ(Loaded({"f"})->children.size(), 1u);
    std::string first = Loaded({"f"})->children.front().name;
    ClearDebugInfoTables();
    // A load with no bytes at all, between two clears, must not move the name numbering either.
    Load(std::vector<uint8_t>{});
    ClearDebugInfoTables();
    Load(block);
    ASSERT_EQ(Loaded({"f"})->children.size(), 1u);
    EXPECT_EQ(Loaded({"f"})->children.front().name, first);
}

TEST_F(LoaderTest, BaseAndContainmentCyclesAreCut) {
    DebugBlockBuilder b;
    uint32_t a = b.NextIndex();
    // A's member x takes index a + 1, so a + 2 is B, and B names A as its base in turn. Self is a
    // + 3 and names itself both as base and as the type of its member.
    b.Class("A", 4, false, {{a + 2, 0, 0}}, [&] { b.Variable("x", Plain, 0, NoSection, {Int}); });
    b.Class("B", 4, false, {{a, 0, 0}});
    b.Class("Self", 4, false, {{a + 3, 0, 0}}, [&] { b.Variable("me", Plain, 0, NoSection, {a + 3}); });
    b.Variable("va", Plain, 0, 2, {a});
    Load(b);
    SymbolRecord* classA = Loaded({"A"});
    SymbolRecord* classB = Loaded({"B"});
    // Exactly one of the two links survives; the test leaves open which one.
    EXPECT_EQ(classA->bases.size() + classB->bases.size(), 1u);
    EXPECT_TRUE(Loaded({"Self"})->bases.empty());
    EXPECT_EQ(Loaded({"Self", "me"})->type.category, CategoryFundamental);
    memory.Map(DataBase, 16);
    // x is A's own member, so it is found whichever link was cut. The unknown name makes the
    // lookup walk the bases to their end.
    EXPECT_EQ(Evaluate(0, "va.x").result, 2);
    EXPECT_EQ(Evaluate(0, "va.nothing").result, 0);
}

// The classes from `cls` down its first bases.
uint32_t BaseChainLength(const SymbolRecord* cls) {
    // Counts cls itself, so K40 above K0 gives 41. The loop has no bound of its own and relies on
    // the loader having cut every cycle.
    uint32_t n = 1;
    for (; !cls->bases.empty(); cls = cls->bases[0].baseClass) ++n;
    return n;
}

TEST_F(LoaderTest, ChainsOfBasesAreCutAtTheirDepthLimit) {
    DebugBlockBuilder b;
    uint32_t previous =
        b.Class("K0", 4, false, {}, [&] { b.Variable("x", Plain, 0, NoSection, {Int}); });
    for (uint32_t i = 1; i < 3000; ++i)
        previous = b.Class("K" + std::to_string(i), 4, false, {{previous, 0, 0}});
    b.Variable("deep", Plain, 0, 2, {previous});
    Load(b);
    EXPECT_EQ(BaseChainLength(Loaded({"K40"})), 41u);
    uint32_t longest = 0;
    // Looks at all classes, as the test does not assume where in the 3000 links the cuts fall.
    for (const SymbolRecord& r : GlobalSpace.children)
        if (r.kind == SymClass) longest = std::max(longest, BaseChainLength(&r));
    EXPECT_EQ(longest, 64u);
    memory.Map(DataBase, 16);
    Answer a = Evaluate(0, "deep.x");  // finishes, whatever it finds
    EXPECT_TRUE(a.result == 0 || a.result == 2);
}

// The depth loops here and in the next test follow first children from the global space, which
// itself is not counted.
TEST_F(LoaderTest, NestingIsCapped) {
    DebugBlockBuilder b;
    std::function<void(int)> nest = [&](int depth) {
        if (depth == 5000) return;
        b.Namespace("n", [&] { nest(depth + 1); });
    };
    nest(0);
    Load(b);
    int depth = 0;
    for (SymbolRecord* r = &GlobalSpace; !r->children.empty(); r = &r->children.front()) ++depth;
    EXPECT_GT(depth, 100);
    EXPECT_LT(depth, 5000);
}

TEST_F(LoaderTest, NestingUpToTheCapLoadsAndOneLevelMoreIsCut) {
    const int cap = static_cast<int>(MaxDebugNesting);
    for (int levels : {cap, cap + 1}) {
        SCOPED_TRACE(levels);
        ClearDebugInfoTables();
        DebugBlockBuilder b;
        std::function<void(int)> nest = [&](int depth) {
            // Stops after exactly this many namespaces, so the two runs sit on the cap and one
            // above it; both must end at the cap.
            if (depth == levels) return;
            b.Namespace("n", [&] { nest(depth + 1); });
        };
        nest(0);
        Load(b);
        int depth = 0;
        for (SymbolRecord* r = &GlobalSpace; !r->children.empty(); r = &r->children.front()) ++depth;
        EXPECT_EQ(depth, cap);
    }
}

// Each record announces far more than the block holds. The load must fail without asking the
// reader for the announced size at once: no single read may exceed 4096 bytes.
TEST_F(LoaderTest, LengthsAndCountsAskingForMoreThanCanBeReadFailCleanly) {
    struct Case {
        const char* what;
        std::function<void(DebugBlockBuilder&)> record;
    } cases[] = {
        {"name of a megabyte", [](DebugBlockBuilder& b) { b.CountRecord(); b.Word(2); b.Word(1u << 20); }},
        {"name of 4 GB", [](DebugBlockBuilder& b) { b.CountRecord(); b.Word(2); b.Word(0xFFFFFFFF); }},
        {"children", [](DebugBlockBuilder& b) { b.CountRecord(); b.Word(2); b.Name("n"); b.Word(0xFFFFFFFF); }},
        {"bases", [](DebugBlockBuilder& b) {
             b.CountRecord(); b.Word(3); b.Name("c"); b.Word(4); b.Byte(0); b.Word(0x7FFFFFFF);
         }},
        {"enumerators", [](DebugBlockBuilder& b) { b.CountRecord(); b.Word(6); b.Name("e"); b.Word(0xFFFFFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDebugInfoTables();
        DebugBlockBuilder b;
        c.record(b);
        memory.reads.clear();
        EXPECT_EQ(Load(b), 0u);
        uint32_t largest = 0;
        for (const auto& r : memory.reads) largest = std::max(largest, r.second);
        EXPECT_LE(largest, 4096u);
        // The class whose base list failed must be gone, while a namespace may remain.
        for (const SymbolRecord& r : GlobalSpace.children) EXPECT_NE(r.kind, SymClass);
    }
}

TEST_F(LoaderTest, EveryFieldIsOneReadAndANameTwo) {
    DebugBlockBuilder b;
    b.Variable("v", Plain, 0, 2, {Int});
    b.Variable("w", Plain, 0, 2, {Bits, 3, Int}, 7);
    Load(b);
    // kind, count; then per variable kind, length, bytes, storage, address, section, types
    ASSERT_EQ(memory.reads.size(), 2u + 7u + 10u);
    // The block's kind and count fill bytes 0 to 7 and v's kind 8 to 11, so the length sits at 12
    // and the name at 16.
    EXPECT_EQ(memory.reads[3], std::make_pair(BlockBase + 12, 4u));  // v's length
    EXPECT_EQ(memory.reads[4], std::make_pair(BlockBase + 16, 1u));  // v's name
    EXPECT_EQ(Loaded({"w"})->secondWord, 7u);
}

}  // namespace
}  // namespace dbg

namespace dbg {
namespace {

// A reader that fails like an allocation part-way through: it throws on its n-th call.
int readsBeforeThrow = 0;
int32_t VOREL_CDECL ThrowingReader(uint32_t address, void* buffer, uint32_t size) {
    // Set to 1 it throws on the first call. Once past zero the counter goes negative and calls
    // pass through to the fake memory.
    if (--readsBeforeThrow == 0) throw std::bad_alloc();
    return FakeMemory::Reader(address, buffer, size);
}

TEST_F(LoaderTest, NoExceptionLeavesAWorkerAndAnInterruptedLoadLeavesNothing) {
    SampleTypes types;
    std::vector<uint8_t> block = BuildSampleBlock(types);
    FillSampleMemory(memory, block);
    FakeMemory::Current = &memory;
    DebugBlockBuilder earlier;
    earlier.Function("kept", Plain, Cdecl, 0x800, 4);
    // Loaded first from a separate address, with code at 0x800 beyond the sample's functions, so
    // the loop can tell the interrupted load's records from those already there.
    memory.Map(BlockBase + 0x10000, earlier.Finish());
    ASSERT_EQ(LoadDebugInfoBlock(BlockBase + 0x10000, FakeMemory::Reader, CodeBase, DataBase,
                                 ZeroBase, ConstBase), 1u);
    // Interrupts the load at the first read and at ever later ones. Each time just the earlier
    // function may remain, and no type records may be left pending.
    for (int n : {1, 5, 40, 200}) {
        readsBeforeThrow = n;
        EXPECT_EQ(LoadDebugInfoBlock(BlockBase, ThrowingReader, CodeBase, DataBase, ZeroBase,
                                     ConstBase), 0u) << n;
        ASSERT_EQ(GlobalSpace.children.size(), 1u) << n;
        EXPECT_EQ(Debugger.FunctionTable.size(), 1u) << n;
        EXPECT_TRUE(Debugger.LoadedTypeRecords.empty()) << n;
    }
    ASSERT_EQ(LoadBlock(memory), 3u);
    readsBeforeThrow = 1;
    // Starting from a non-null value shows that the call itself sets the outputs to null.
    uint32_t* type = reinterpret_cast<uint32_t*>(1);
    char* error = reinterpret_cast<char*>(1);
    uint32_t length = 0, value = 0, mask = 0;
    double floating = 0;
    EXPECT_EQ(CompileDebuggerExpression(InMain, "N::counter + 1", FrameBase, &type, &length,
                                        &value, &floating, &mask, &error, ThrowingReader,
                                        HostNumberValue),
              -2);
    EXPECT_EQ(type, nullptr);
    EXPECT_EQ(error, nullptr);
}

TEST_F(LoaderTest, AReadThatUsesUpTheBudgetExactlySucceedsAndTheNextFails) {
    memory.Map(BlockBase, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    FakeMemory::Current = &memory;
    BlockReader reader;
    reader.read = FakeMemory::Reader;
    reader.bytesLeft = 5;
    uint32_t address = BlockBase, word = 0;
    uint8_t byte = 0;
    ASSERT_TRUE(reader.Word(address, word));
    EXPECT_EQ(word, 0x04030201u);
    ASSERT_TRUE(reader.Byte(address, byte));
    EXPECT_EQ(byte, 5);
    EXPECT_EQ(reader.bytesLeft, 0u);
    // Bytes 6 to 8 are mapped, so it is the spent budget that refuses this read. The address stays
    // where the last good read left it.
    EXPECT_FALSE(reader.Byte(address, byte));
    EXPECT_EQ(address, BlockBase + 5);
}

}  // namespace
}  // namespace dbg
