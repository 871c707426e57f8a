// Calls, new and delete as the parser builds them around conversions,
// references and computed counts, compiled and run.
#include <gtest/gtest.h>

#include "call_fixture.h"
#include "codegen/function_body_code.h"
#include "core/compile_state.h"
#include "float_bits.h"

namespace {

using calltest::CallRun;
using calltest::Contains;
using calltest::EntryArgument;
using calltest::Imm32;
using calltest::R32;
using calltest::RanWithStackAndRegisters;
using codegentest::RunOutcome;

// The registers RunTree is told are occupied. EAX is left out because a call returns its result
// there. The tests then name these four to RanWithStackAndRegisters.
constexpr uint32_t Busy = RegECX | RegEDX | RegESI | RegEDI;

// Walks the whole tree and swaps one symbol for another, matching by record address and not by
// name. The value class is tested first, so value.symbol is read only in nodes that name a symbol.
void ReplaceSymbol(ExprNode& node, const SymbolRecord* from, SymbolRecord* to) {
    if (node.valueClass == ValueNamed && node.value.symbol == from) node.value.symbol = to;
    for (ExprNode& child : node.children) ReplaceSymbol(child, from, to);
}

class CallTreeRun : public CallRun {};

TEST_F(CallTreeRun, EllipsisArgumentsArePromoted) {
    Declare("int seen[8]; int v(int, ...); float f = 0.5f; char c = -2; short s = -3;");
    PlaceRecorder("v", 6);
    RunOutcome r = RunTree(Parse("v(4, f, c, s, 2.5f)"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(Seen(0), 4u);
    // The double takes two stack words with the low one at the lower address, so Seen(1) is the
    // low half and Seen(2) the high half.
    EXPECT_EQ(Seen(1) | uint64_t(Seen(2)) << 32, DoubleBits(0.5)) << "a float as a double";
    EXPECT_EQ(int32_t(Seen(3)), -2);
    EXPECT_EQ(int32_t(Seen(4)), -3);
    // The caller removes the arguments of an ellipsis function: 4 for the int, 8 for the promoted
    // float, 4 each for char and short, 8 for the double, 28 in all. An unpromoted float would
    // make it 24.
    EXPECT_TRUE(Contains(r.code, "ADD ESP,0x1C"));
}

TEST_F(CallTreeRun, ReferenceParametersAndResults) {
    Declare("int g = 5; int& pick(int&, int); int seen[2];");
    // pick(r, n): r += n, return r
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnPUSH, {R32(RegESI)});
    // The second argument lies at ESP+8 on entry; the PUSH just before moved ESP down by 4, so it
    // is now at ESP+12.
    I(MnMOV, {R32(RegESI), FrameOperand(OpMem32, RegESP, 12)});
    // The sum goes to memory through the pointer in EAX, and EAX keeps that pointer. The reference
    // result is therefore an address, which the caller has to load from or store to.
    I(MnADD, {FrameOperand(OpMem32, RegEAX, 0), R32(RegESI)});
    I(MnPOP, {R32(RegESI)});
    I(MnRET);
    Place("pick");
    Local("int l", 30);
    EXPECT_EQ(RunTree(Parse("pick(g, 2)"), Busy).Int(), 7);
    EXPECT_EQ(VariableWord(Global("g")), 7u);
    EXPECT_EQ(RunTree(Parse("pick(l, 3)"), Busy).Int(), 33);
    // g is 7 here. The inner call makes it 8 and returns its address, the outer one makes it 18,
    // and the assignment through the returned address leaves 1.
    RunOutcome r = RunTree(Parse("pick(pick(g, 1), 10) = 1"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(VariableWord(Global("g")), 1u);
}

TEST_F(CallTreeRun, ClassArgumentsAreCopiedByTheirCopyConstructor) {
    Declare("int seen[4]; struct B { int a; int b; B(const B&); B(); }; B bb; int byv(B, int);");
    PlaceRecorder("byv", 3);
    // B(const B& o): a = o.a + 1, b = o.b + 1
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnPUSH, {R32(RegESI)});
    // Copies the two words at offsets 0 and 4 from the source in EAX to the object under
    // construction, whose address arrives in EBX.
    for (int32_t k = 0; k < 8; k += 4) {
        I(MnMOV, {R32(RegESI), FrameOperand(OpMem32, RegEAX, k)});
        I(MnADD, {R32(RegESI), Imm32(1)});
        I(MnMOV, {FrameOperand(OpMem32, RegEBX, k), R32(RegESI)});
    }
    I(MnPOP, {R32(RegESI)});
    I(MnRET);
    Place(Member("B", "B"));
    // EBX joins the busy registers because the constructor call needs it for the object's address,
    // so its earlier content has to be saved and restored.
    RunOutcome r = RunTree(Parse("byv(bb, 9)"), Busy | RegEBX);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    // Both members of bb are 0, so a 1 means exactly one run of the copy constructor: a plain word
    // copy would give 0 and a second construction 2.
    EXPECT_EQ(Seen(0), 1u);
    EXPECT_EQ(Seen(1), 1u);
    EXPECT_EQ(Seen(2), 9u);
}

// A double branch of ?: that destroys a class temporary of its own keeps its
// value on the stack while the destructor runs and gives the stack back whole.
TEST_F(CallTreeRun, AFloatingBranchDestroyingItsTemporaryKeepsTheStackBalanced) {
    Declare("int dead; struct S { double v; S(double); ~S(); double get(); };");
    // S(double x): v = x
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    // The double is moved as two plain words through EAX, which leaves the x87 stack alone.
    I(MnMOV, {FrameOperand(OpMem32, RegEBX, 0), R32(RegEAX)});
    I(MnMOV, {R32(RegEAX), EntryArgument(1)});
    I(MnMOV, {FrameOperand(OpMem32, RegEBX, 4), R32(RegEAX)});
    I(MnRET);
    Place(Member("S", "S"));
    // ~S(): ++dead, returning the size
    I(MnINC, {GlobalWord(Global("dead"))});
    // Loading a result overwrites EAX, so the generated code cannot count on that register across
    // the destructor call.
    I(MnMOV, {R32(RegEAX), Imm32(8)});
    I(MnRET);
    Place(Member("S", "~S"));
    I(MnFLD, {FrameOperand(OpMem64, RegEBX, 0)});
    I(MnRET);
    Place(Member("S", "get"));
    Local("int i", 1);
    Local("double d", 2.5);
    RunOutcome r = Run("i ? S(d).get() : 1.5");
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(r.Double(), 2.5);
    // The temporary is destroyed once, on the branch that built it.
    EXPECT_EQ(VariableWord(Global("dead")), 1u);
    EXPECT_TRUE(Contains(r.code, "SUB ESP,0x8"));
}

TEST_F(CallTreeRun, CountsComputedAtRunTime) {
    Declare("void* operator new(unsigned); int heap[16]; struct T { int t; ~T(); };");
    // The new expressions below call whatever this field names, so it has to be set before they
    // are generated.
    CurrentCompile.DefaultNewFunction = FindChildByName(GlobalSpace, "new");
    std::vector<uint32_t> requested;
    BindHostFunction(*CurrentCompile.DefaultNewFunction, [&](EmulatorHostCall& call) {
        requested.push_back(call.Argument(0));
        call.eax = AddressOf(Global("heap"));
        // ECX and EDX come back spoiled, so code that keeps a value in them across the call
        // without saving it fails the register check or the count.
        call.ecx = call.edx = 0xBAD;
    });
    Local("int n", 5);
    RunOutcome r = RunTree(Parse("new int[n];"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
    RunOutcome t = RunTree(Parse("new T[n + 1];"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(t, {RegECX, RegEDX, RegESI, RegEDI}));
    // Five ints need 20 bytes. T has a destructor, so its array carries a count word: n + 1 is 6,
    // and 6 * 4 + 4 gives 28.
    EXPECT_EQ(requested, (std::vector<uint32_t>{20, 6 * 4 + 4}));
    EXPECT_EQ(VariableWord(Global("heap")), 6u) << "the count in front";
    // The expression yields the address of the first element, one word past the block operator new
    // returned.
    EXPECT_EQ(t.run.eax, AddressOf(Global("heap")) + 4);
    CurrentCompile.DefaultNewFunction = nullptr;
}

// sum(n) = n ? n + sum(n - 1) : 0, generated as a function of its own.
TEST_F(CallTreeRun, RecursiveFunction) {
    Declare("int sum(int); int n0;");
    SymbolRecord& sum = Global("sum");
    // The body is parsed with the global n0 in place of the parameter, which gets its record only
    // afterwards; ReplaceSymbol then exchanges the two.
    ExprNode tree = Parse("n0 ? n0 + sum(n0 - 1) : 0");
    SymbolRecord& n = AppendChildRecord(sum, SymVariable, "n");
    n.type = MakeFundamentalType(KindInt);
    n.address = 8;
    ReplaceSymbol(tree, &Global("n0"), &n);
    // The function's position is recorded before its body is generated, since the body calls sum
    // itself and needs a target for that call.
    sum.address = int32_t(CurrentCompile.CodePosition);
    sum.state = 1;
    InstrList code, post;
    ValueLocation where;
    uint32_t depth = 0, result = 0, used = 0, offset = 0;
    ASSERT_TRUE(GenerateExpression(tree, code, where, 0, depth, result, used, offset, EvalValue, 0,
                                   post, nullptr, nullptr));
    // A caller expects the result in EAX, so a value left in another register is moved there
    // before the function is closed.
    if (where.kind != LocRegister || where.base != RegEAX) {
        ASSERT_EQ(where.kind, LocRegister);
        Emit(code, MnMOV, 0, 0, {R32(RegEAX), R32(where.base)});
    }
    ASSERT_TRUE(AssembleAsFunction(code, used, n.type));
    RunOutcome r = RunTree(Parse("sum(100)"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
    // 100 * 101 / 2. Each level adds its own n after the inner call returns, so n must survive a
    // hundred nested calls.
    EXPECT_EQ(r.Int(), 5050);
}

}  // namespace
