// Calls compiled and run: arguments of each kind as the callee reads them,
// results in EAX, ST0 and memory, who removes the arguments, the registers a
// call keeps, calls through pointers, members and the virtual table.
#include <gtest/gtest.h>

#include <cstring>

#include "call_fixture.h"
#include "codegen/function_body_code.h"
#include "float_bits.h"
#include "instr_lines.h"
#include "core/type_queries.h"

namespace {

using calltest::CallRun;
using calltest::Contains;
using calltest::EntryArgument;
using calltest::Imm32;
using calltest::R32;
using calltest::RanWithStackAndRegisters;
using codegentest::RunOutcome;

constexpr uint32_t ScratchAndSaved = RegECX | RegEDX | RegESI | RegEDI;

class CallCodeTest : public CallRun {
protected:
    void ExpectThisKeptAcrossAdjustingCall(SymbolRecord& setup, SymbolRecord& object,
                                           SymbolRecord& base, uint32_t offset, uint32_t slot);
    static AsmOperand CodeAddressTarget(const SymbolRecord& function) {
        return ImmOperand(OpCodeTarget, uint32_t(function.address), CodeAreaTarget);
    }
    // float rf(float) and double rd(double) return their argument in ST0.
    void PlaceFloatEchoes() {
        I(MnFLD, {FrameOperand(OpMem32, RegESP, 4)});
        I(MnRET);
        Place("rf");
        I(MnFLD, {FrameOperand(OpMem64, RegESP, 4)});
        I(MnRET);
        Place("rd");
    }
};

TEST_F(CallCodeTest, ArgumentsOfEachTypeArriveWhereTheParametersAre) {
    Declare("int seen[12]; int take(char, short, int, float, double, int*, bool, unsigned char);");
    PlaceRecorder("take", 10, 77);
    Local("char c", char(-3));
    Local("short s", int16_t(-300));
    Local("int i", -5);
    Local("float f", 1.5f);
    Local("double d", -2.25);
    Local("int* p", 0x1234u);
    Local("bool b", true);
    Local("unsigned char u", uint8_t(200));
    // constants are pushed as immediates, variables from memory
    for (const char* call : {"take('x', 300, -5, 1.5f, -2.25, p, true, 200)",
                             "take(c, s, i, f, d, p, b, u)"}) {
        SCOPED_TRACE(call);
        RunOutcome r = RunTree(Parse(call), ScratchAndSaved);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
        EXPECT_EQ(r.Int(), 77);
        bool constants = call[5] == '\'';
        EXPECT_EQ(int8_t(Seen(0)), constants ? 'x' : -3);
        EXPECT_EQ(int16_t(Seen(1)), constants ? 300 : -300);
        EXPECT_EQ(int32_t(Seen(2)), -5);
        EXPECT_EQ(Seen(3), FloatBits(1.5f));
        EXPECT_EQ(Seen(4) | uint64_t(Seen(5)) << 32, DoubleBits(-2.25));
        EXPECT_EQ(Seen(6), 0x1234u);
        EXPECT_EQ(uint8_t(Seen(7)), 1u);
        EXPECT_EQ(uint8_t(Seen(8)), 200u);
        EXPECT_TRUE(Contains(r.code, "ADD ESP,0x24"));  // nine words
    }
    // a short in memory: two bytes of filler (AX), then the word
    RunOutcome r = Run("take(c, s, i, f, d, p, b, u)");
    auto word = std::find(r.code.begin(), r.code.end(), "PUSH word [EBP-8]");
    ASSERT_NE(word, r.code.end());
    EXPECT_EQ(word[-1], "PUSH EAX");
    EXPECT_TRUE(Contains(r.code, "PUSH dword [EBP-20]"));  // the double's high half first
}

TEST_F(CallCodeTest, ResultsComeBackInEaxOrSt0ByType) {
    Declare("char rc(); short rs(); bool rb(); float rf(float); double rd(double); int* rp();");
    // EAX carries garbage above the bytes the type uses
    const std::pair<const char*, uint32_t> integers[] = {
        {"rc", 0x123456FD}, {"rs", 0x1234FF00}, {"rb", 0xFFFFFF01}, {"rp", 0x00C0FFEE}};
    for (const auto& [name, eax] : integers) {
        I(MnMOV, {R32(RegEAX), Imm32(eax)});
        I(MnRET);
        Place(name);
    }
    PlaceFloatEchoes();
    const struct {
        const char* call;
        LocationKind kind;
        int32_t value;
    } cases[] = {{"rc()", LocRegister, -3}, {"rs()", LocRegister, -256},
                 {"rb()", LocRegister, 1},  {"rp()", LocRegister, 0x00C0FFEE}};
    for (const auto& c : cases) {
        RunOutcome r = Run(c.call);
        ASSERT_TRUE(r.ran) << c.call;
        EXPECT_EQ(r.where.kind, c.kind);
        EXPECT_EQ(r.where.base, RegEAX);
        EXPECT_EQ(r.Int(), c.value) << c.call;
        EXPECT_EQ(r.x87Depth, 8u);
    }
    RunOutcome f = Run("rf(0.75f)");
    EXPECT_EQ(f.where.kind, LocFloatStack);
    EXPECT_EQ(f.Double(), 0.75);
    RunOutcome d = Run("rd(2.5e10)");
    EXPECT_EQ(d.where.kind, LocFloatStack);
    EXPECT_EQ(d.Double(), 2.5e10);
}

TEST_F(CallCodeTest, CdeclCallersAndStdcallCalleesRemoveTheArguments) {
    Declare("int seen[4]; int c2(int, int); int _stdcall s2(int, int);");
    PlaceRecorder("c2", 2, 1);
    PlaceRecorder("s2", 2, 2, 8);
    RunOutcome c = RunTree(Parse("c2(10, 20)"), ScratchAndSaved);
    EXPECT_EQ(c.code, (std::vector<std::string>{"PUSH ECX", "PUSH EDX", "PUSH 0x14", "PUSH 0xA",
                                                "CALL @0", "ADD ESP,0x8", "POP EDX", "POP ECX"}));
    EXPECT_TRUE(RanWithStackAndRegisters(c, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(Seen(0), 10u);
    EXPECT_EQ(Seen(1), 20u);
    RunOutcome s = RunTree(Parse("s2(30, 40)"), ScratchAndSaved);
    EXPECT_FALSE(Contains(s.code, "ADD ESP,0x8"));
    EXPECT_TRUE(Contains(s.code, "PUSH ECX"));
    EXPECT_TRUE(RanWithStackAndRegisters(s, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(s.Int(), 2);
    EXPECT_EQ(Seen(1), 40u);
    EXPECT_EQ(s.usedRegisters & (RegECX | RegEDX), uint32_t(RegECX | RegEDX));
}

// Functions this library compiles keep ECX and EDX; external ones (here a
// host function that follows the usual C convention) may change them, so the
// caller keeps its live values itself.
TEST_F(CallCodeTest, LiveEcxAndEdxSurviveAnExternalCallThatChangesThem) {
    Declare("int ext(int); int own(int);");
    BindHostFunction(Global("ext"), [](EmulatorHostCall& call) {
        call.eax = call.Argument(0) * 2;
        call.ecx = 0xBAD0000C;
        call.edx = 0xBAD0000D;
    });
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnRET);
    Place("own");
    Global("own").state = 1;  // defined in the unit
    RunOutcome e = RunTree(Parse("ext(21)"), ScratchAndSaved);
    EXPECT_TRUE(RanWithStackAndRegisters(e, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(e.Int(), 42);
    EXPECT_EQ(e.usedRegisters & (RegECX | RegEDX), uint32_t(RegECX | RegEDX));
    RunOutcome o = RunTree(Parse("own(5)"), ScratchAndSaved);
    EXPECT_EQ(o.code, (std::vector<std::string>{"PUSH 0x5", "CALL @0", "ADD ESP,0x4"}));
    EXPECT_TRUE(RanWithStackAndRegisters(o, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(o.Int(), 5);
    // nothing busy: nothing saved, but the function around the call saves
    // ECX and EDX in its prologue
    RunOutcome free = Run("ext(1)");
    EXPECT_EQ(free.code, (std::vector<std::string>{"PUSH 0x1", "CALL symbol", "ADD ESP,0x4"}));
    EXPECT_EQ(free.usedRegisters & (RegECX | RegEDX), uint32_t(RegECX | RegEDX));
}

TEST_F(CallCodeTest, ResultMovesOutOfABusyEax) {
    Declare("int f();");
    I(MnMOV, {R32(RegEAX), Imm32(9)});
    I(MnRET);
    Place("f");
    Global("f").state = 1;
    RunOutcome r = RunTree(Parse("f()"), RegEAX);
    EXPECT_EQ(r.code, (std::vector<std::string>{"PUSH EAX", "CALL @0", "MOV ESI,EAX", "POP EAX"}));
    EXPECT_EQ(r.where.base, RegESI);
    EXPECT_EQ(r.Int(), 9);
}

TEST_F(CallCodeTest, ClassResultsArriveThroughTheHiddenPointer) {
    Declare("struct P { int x; int y; }; P mk(int);");
    // *hidden = {n, 2n}
    I(MnPUSH, {R32(RegESI)});
    I(MnMOV, {R32(RegEAX), FrameOperand(OpMem32, RegESP, 8)});
    I(MnMOV, {R32(RegESI), FrameOperand(OpMem32, RegESP, 12)});
    I(MnMOV, {FrameOperand(OpMem32, RegEAX, 0), R32(RegESI)});
    I(MnADD, {R32(RegESI), R32(RegESI)});
    I(MnMOV, {FrameOperand(OpMem32, RegEAX, 4), R32(RegESI)});
    I(MnPOP, {R32(RegESI)});
    I(MnRET);
    Place("mk");
    RunOutcome r = Run("mk(21)");
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.where.kind, LocMemory);
    EXPECT_EQ(r.where.base, RegEBP);
    EXPECT_EQ(r.where.value.i32, -8);
    EXPECT_TRUE(Contains(r.code, "PUSH EBP"));
    EXPECT_TRUE(Contains(r.code, "SUB dword [ESP],0x8"));
    EXPECT_TRUE(Contains(r.code, "ADD ESP,0x8"));  // the argument and the hidden pointer
    EXPECT_EQ(r.Bits(), 21u | uint64_t(42) << 32);
    EXPECT_EQ(r.stackChange, 0);
    EXPECT_EQ(Run("mk(5).y").Int(), 10);
}

// A class argument takes its size rounded up to whole words, as the callee's
// parameter offsets do: the parameter after it is found.
TEST_F(CallCodeTest, ClassArgumentsTakeWholeWords) {
    Declare("int seen[4]; struct B { short a; short b; short c; }; B bb; int byv(B, int);"
            "void fill();");
    PlaceRecorder("byv", 3, 0);
    // six bytes, as a packed layout of three shorts would make it (the class
    // layout here rounds sizes to whole words itself)
    Global("B").address = 6;
    // fill: *this = {1, 2, 3}
    I(MnMOV, {FrameOperand(OpMem32, RegEBX, 0), Imm32(0x00020001)});
    I(MnMOV, {FrameOperand(OpMem16, RegEBX, 4), ImmOperand(OpImm16, 3)});
    I(MnRET);
    Place("fill");
    SymbolRecord& byv = Global("byv");
    const TypeDesc& b = Global("bb").type;
    TypeDesc intType = MakeFundamentalType(KindInt);
    // built in place in the argument area, and copied from memory
    ExprNode inPlace = trees::Node(ValueArgumentObject, 0, b);
    ExprNode object = trees::Node(ValuePlaceholder, 1, b);
    inPlace.children.push_back(CallNode(ValueCall, Global("fill"), std::move(object), {},
                                        MakeFundamentalType(KindVoid)));
    ExprNode second = trees::Node(ValueConstant, 99, intType);
    for (ExprNode argument : {inPlace, Named(Global("bb"))}) {
        ExprNode call = CallNode(ValueCall, byv, ExprNode(), {argument, second}, intType);
        RunOutcome r = RunTree(call, ScratchAndSaved);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
        EXPECT_EQ(Seen(2), 99u) << "the int after the class";
        EXPECT_TRUE(Contains(r.code, "ADD ESP,0xC"));
        if (argument.valueClass == ValueArgumentObject) {
            EXPECT_TRUE(Contains(r.code, "SUB ESP,0x8"));
            EXPECT_EQ(Seen(0), 0x00020001u);
            EXPECT_EQ(Seen(1) & 0xFFFF, 3u);
        } else {
            // word by word, the last first
            const SymbolRecord& bb = Global("bb");
            std::string at = "PUSH dword [T" + std::to_string(bb.sectionWord.word) + "+";
            EXPECT_EQ(r.code[2], "PUSH 0x63");
            EXPECT_EQ(r.code[3], at + std::to_string(bb.address + 4) + "]");
            EXPECT_EQ(r.code[4], at + std::to_string(bb.address) + "]");
        }
    }
}

TEST_F(CallCodeTest, HundredArgumentsInEitherConvention) {
    std::string parameters, arguments;
    for (int k = 1; k <= 100; ++k) {
        parameters += std::string(k > 1 ? ", " : "") + "int";
        arguments += std::string(k > 1 ? ", " : "") + std::to_string(k * k);
    }
    Declare("int sum(" + parameters + "); int _stdcall ssum(" + parameters + ");");
    for (std::string name : {"sum", "ssum"}) {
        I(MnMOV, {R32(RegEAX), Imm32(0)});
        for (uint32_t k = 0; k < 100; ++k) I(MnADD, {R32(RegEAX), EntryArgument(k)});
        if (name == "ssum")
            I(MnRET, {ImmOperand(OpImm16, 400)});
        else
            I(MnRET);
        Place(name);
    }
    for (std::string name : {"sum", "ssum"}) {
        RunOutcome r = RunTree(Parse(name + "(" + arguments + ")"), ScratchAndSaved);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI})) << name;
        EXPECT_EQ(r.Int(), 338350) << name;
        EXPECT_EQ(Contains(r.code, "ADD ESP,0x190"), name == "sum");
    }
}

TEST_F(CallCodeTest, CallsThroughFunctionPointersAndMemberPointers) {
    Declare("int twice(int); struct S { int a; int m(int); }; S s;");
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnADD, {R32(RegEAX), R32(RegEAX)});
    I(MnRET);
    Place("twice");
    // S::m: this->a + n
    I(MnMOV, {R32(RegEAX), FrameOperand(OpMem32, RegEBX, 0)});
    I(MnADD, {R32(RegEAX), EntryArgument(0)});
    I(MnRET);
    Place(Member("S", "m"));
    Local("int (*fp)(int)", EmulatorRunner::CodeBase + uint32_t(Global("twice").address));
    Local("int (S::*pm)(int)", EmulatorRunner::CodeBase + uint32_t(Member("S", "m").address));
    Local("S t", 30);
    const struct {
        const char* call;
        int32_t value;
        std::string callLine;
    } cases[] = {
        {"twice(4)", 8, "CALL @" + std::to_string(Global("twice").address)},
        {"fp(21)", 42, "CALL dword [EBP-4]"},
        {"(*fp)(5)", 10, "CALL dword [EBP-4]"},
        {"t.m(12)", 42, "CALL @" + std::to_string(Member("S", "m").address)},
        {"(t.*pm)(3)", 33, "CALL dword [EBP-8]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        RunOutcome r = RunTree(Parse(c.call), ScratchAndSaved | RegEBX);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
        EXPECT_EQ(r.Int(), c.value);
        EXPECT_TRUE(Contains(r.code, c.callLine));
    }
    // `this` of a local object: its address, loaded after the arguments
    RunOutcome r = Run("t.m(1)");
    EXPECT_EQ(r.code, (std::vector<std::string>{"PUSH 0x1", "LEA EBX,[EBP-12]", "CALL @7",
                                                "ADD ESP,0x4"}));
}

// A member function whose `this` (EBX) addresses a base sub-object at
// `offset` calls a virtual function on it: the this-adjusting entry changes
// EBX, and the caller still finds its own members through EBX afterwards.
void CallCodeTest::ExpectThisKeptAcrossAdjustingCall(SymbolRecord& setup, SymbolRecord& object,
                                                     SymbolRecord& base, uint32_t offset,
                                                     uint32_t slot) {
    // enter: setup, EBX = the sub-object, its first member after the table pointer = 77
    I(MnCALL, {CodeAddressTarget(setup)});
    I(MnMOV, {R32(RegEBX), GlobalAddress(object, int32_t(offset))});
    I(MnMOV, {FrameOperand(OpMem32, RegEBX, 4), Imm32(77)});
    I(MnRET);
    Declare("void enter" + std::to_string(offset) + "();");
    SymbolRecord& enter = Global("enter" + std::to_string(offset));
    Place(enter);
    ExprNode call = CallNode(ValueVirtualCall, *FindChildByName(base, "f"),
                             PointedObject(2, MakeRecordType(&base)),
                             {trees::Node(ValueConstant, 5)}, MakeFundamentalType(KindInt));
    call.value.u32 = slot;
    ExprNode run = Comma(Comma(CallNode(ValueCall, enter, ExprNode(), {}, MakeFundamentalType(KindVoid)),
                               std::move(call)),
                         trees::Node(ValuePlaceholder, 1));
    ValueLocation member = trees::Location(LocMemory, RegEBX, 0, 1, 4);
    ValueLocation self = trees::Location(LocRegister, RegEBX, 0, 1, 0);
    RunOutcome r = RunTree(run, RegEBX, &member, &self);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Int(), 77) << "read through the caller's own this";
}

// Virtual calls through a base pointer: the table pointer of the sub-object
// the pointer addresses leads to the final overrider, through a
// this-adjusting entry when the sub-object is not at the start.
TEST_F(CallCodeTest, VirtualCallsReachTheFinalOverriderThroughTheTable) {
    Declare("struct A { int a; virtual int f(int); };"
            "struct D1 : A { int d; int f(int); };"
            "struct B { int b; virtual int f(int); };"
            "struct D2 : A, B { int d; int f(int); };"
            "struct V { int v; virtual int f(int); };"
            "struct D3 : virtual V { int d; int f(int); };"
            "D1 o1; D2 o2; D3 o3; A* pa; B* pb; V* pv; int table[4];");
    struct Case {
        const char* object;
        const char* cls;
        const char* pointer;
        const char* base;
    } cases[] = {{"o1", "D1", "pa", "A"}, {"o2", "D2", "pb", "B"}, {"o3", "D3", "pv", "V"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        SymbolRecord& cls = Global(c.cls);
        SymbolRecord& base = Global(c.base);
        uint32_t offset = 0;
        for (const BaseEntry& entry : cls.bases)
            if (entry.baseClass == &base && !entry.isVirtual) offset = entry.offsetOrVirtualIndex;
        if (cls.virtualBaseMap.count(&base)) offset = cls.virtualBaseMap[&base].offset;
        if (std::string(c.cls) != "D1") {
            EXPECT_NE(offset, 0u);
        }
        // the overrider: this->d + n, with `this` the complete object
        SymbolRecord& overrider = Member(c.cls, "f");
        I(MnMOV, {R32(RegEAX), FrameOperand(OpMem32, RegEBX, Member(c.cls, "d").address)});
        I(MnADD, {R32(RegEAX), EntryArgument(0)});
        I(MnRET);
        Place(overrider);
        uint32_t entry = uint32_t(overrider.address);
        if (offset) {
            entry = CurrentCompile.CodePosition;
            ASSERT_TRUE(EmitThisAdjustingThunk(offset, &overrider));
        }
        ExprNode call = Parse(std::string(c.pointer) + "->f(5)");
        ASSERT_EQ(call.valueClass, ValueVirtualCall);
        uint32_t slot = call.value.u32;
        // setup: the table's slot, the sub-object's table pointer, d, the pointer
        SymbolRecord& object = Global(c.object);
        SymbolRecord& table = Global("table");
        I(MnMOV, {GlobalWord(table, int32_t(4 * slot)), Imm32(entry, CodeAreaTarget)});
        I(MnMOV, {GlobalWord(object, int32_t(offset)), GlobalAddress(table)});
        I(MnMOV, {GlobalWord(object, Member(c.cls, "d").address), Imm32(100)});
        I(MnMOV, {GlobalWord(Global(c.pointer)), GlobalAddress(object, int32_t(offset))});
        I(MnRET);
        Declare(std::string("void setup") + c.cls + "();");
        SymbolRecord& setup = Global(std::string("setup") + c.cls);
        Place(setup);
        ExprNode run = Comma(CallNode(ValueCall, setup, ExprNode(), {}, MakeFundamentalType(KindVoid)),
                             std::move(call));
        RunOutcome r = RunTree(run, ScratchAndSaved | RegEBX);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
        EXPECT_EQ(r.Int(), 105);
        std::string slotLine = "CALL dword [EAX" + (slot ? "+" + std::to_string(4 * slot) : "") + "]";
        EXPECT_TRUE(Contains(r.code, "MOV EAX,dword [EBX]"));
        EXPECT_TRUE(Contains(r.code, slotLine));
        if (offset) ExpectThisKeptAcrossAdjustingCall(setup, object, base, offset, slot);
    }
}

// A generated function that calls itself through a helper: rec(n) is
// helper(n, rec), and helper returns n + rec(n - 1), or 0 for n = 0.
TEST_F(CallCodeTest, RecursionThroughGeneratedCode) {
    Declare("int helper(int, int (*)(int)); int rec(int); int n0;");
    uint32_t done = ++CurrentCompile.LabelCounter;
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnOR, {R32(RegEAX), R32(RegEAX)});
    I(MnJZ, {LabelOperand(done)});
    I(MnSUB, {R32(RegEAX), Imm32(1)});
    I(MnPUSH, {R32(RegEAX)});
    I(MnCALL, {FrameOperand(OpMem32, RegESP, 12)});
    I(MnADD, {R32(RegESP), Imm32(4)});
    I(MnADD, {R32(RegEAX), EntryArgument(0)});
    I(AsmOpCompilerLabel, {ImmOperand(OpNone, done)});
    I(MnRET);
    Place("helper");
    // rec's body: return helper(n, rec), its parameter n at [EBP+8]
    SymbolRecord& rec = Global("rec");
    ExprNode tree = Parse("helper(n0, rec)");
    SymbolRecord& n = AppendChildRecord(rec, SymVariable, "n");
    n.type = MakeFundamentalType(KindInt);
    n.address = 8;
    tree.children[2].value.symbol = &n;
    tree.children[3] = Named(rec);  // the function's address
    rec.address = int32_t(CurrentCompile.CodePosition);
    InstrList code, post;
    ValueLocation where;
    uint32_t depth = 0, result = 0, used = 0, offset = 0;
    ASSERT_TRUE(GenerateExpression(tree, code, where, 0, depth, result, used, offset, EvalValue, 0,
                                   post, nullptr, nullptr));
    ASSERT_EQ(where.base, RegEAX);
    ASSERT_TRUE(AssembleAsFunction(code, used, n.type));
    RunOutcome r = RunTree(Parse("rec(10)"), ScratchAndSaved);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
    EXPECT_EQ(r.Int(), 55);
}


TEST_F(CallCodeTest, CallResultsAndReferencesAsArguments) {
    Declare("int seen[8]; int take(int, float, double, int&); int twice(int);"
            "float rf(float); double rd(double); int g; int& ref(int&);");
    PlaceRecorder("take", 5, 0);
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnADD, {R32(RegEAX), R32(RegEAX)});
    I(MnRET);
    Place("twice");
    PlaceFloatEchoes();
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnRET);
    Place("ref");
    Local("int here", 0);
    // the reference argument: an address, held in no register or in EBP
    ExprNode tree = Parse("take(twice(3), rf(0.5f), rd(1.25), g)");
    TypeDesc reference = MakeFundamentalType(KindInt);
    reference.modifiers.insert(reference.modifiers.begin(), TypeModifier(ModReference));
    tree.children[5] = trees::Node(ValuePlaceholder, 1, reference);
    ValueLocation global = AddressLocation(Global("g"));
    ValueLocation local = trees::Location(LocAddress, RegEBP, 0, 1, -4);
    for (const ValueLocation* address : {&global, &local}) {
        RunOutcome r = RunTree(tree, ScratchAndSaved, address);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI}));
        EXPECT_EQ(Seen(0), 6u);
        EXPECT_EQ(Seen(1), FloatBits(0.5f));
        EXPECT_EQ(Seen(2) | uint64_t(Seen(3)) << 32, DoubleBits(1.25));
        if (address == &global) {
            EXPECT_EQ(Seen(4), AddressOf(Global("g")));
            EXPECT_TRUE(Contains(r.code, "FSTP dword [ESP]"));
            EXPECT_TRUE(Contains(r.code, "FSTP qword [ESP]"));
        } else {
            EXPECT_TRUE(Contains(r.code, "LEA EAX,[EBP-4]"));
            EXPECT_GT(Seen(4), EmulatorRunner::StackTop - 0x10000) << "a frame address";
            EXPECT_LT(Seen(4), EmulatorRunner::StackTop);
        }
    }
    // a reference result: the call yields the address in EAX
    ExprNode call = Parse("ref(g)").children[0];
    call.children[2] = trees::Node(ValuePlaceholder, 1, reference);
    RunOutcome r = RunTree(call, 0, &global);
    EXPECT_EQ(r.run.eax, AddressOf(Global("g")));
}

TEST_F(CallCodeTest, ConditionArgumentsAreSetOnTheStack) {
    Declare("int f(bool);");
    ExprNode tree = Parse("f(true)");
    tree.children[2] = trees::Node(ValuePlaceholder, 1, MakeFundamentalType(KindBool));
    ValueLocation flags;
    flags.kind = LocFlags;
    flags.value.u32 = CondLess;
    InstrList code, post;
    ValueLocation where;
    uint32_t depth = 0, result = 0, used = 0, offset = 0;
    ASSERT_TRUE(GenerateExpression(tree, code, where, 0, depth, result, used, offset, EvalValue, 0,
                                   post, &flags, nullptr));
    std::vector<std::string> lines = codetext::Lines(code);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "PUSH 0");
    EXPECT_EQ(lines[1], "SETL byte [ESP]");
    ClearInstrList(code);
}

}  // namespace
