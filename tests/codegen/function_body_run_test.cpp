// Whole functions built around hand-made bodies, assembled through the real
// encoder and called on the emulator from a caller that sets every register,
// then records them, the stack pointer and EBP after the call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codegen/assembler.h"
#include "codegen/function_body_code.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "core/symbol_record.h"
#include "emulator_fixture.h"
#include "float_bits.h"

using namespace asmtest;

namespace {

// The caller's record of the registers after the call, in the writable block.
constexpr uint32_t RecordArea = 2;
enum RecordWord : uint32_t { AfterEBX, AfterECX, AfterEDX, AfterESI, AfterEDI, AfterEBP,
                             AfterESP, BeforeESP, RecordWords };
// What the caller loads before the call.
constexpr uint32_t CallerEBX = 0xB0B0B0B0, CallerECX = 0xC0C0C0C0, CallerEDX = 0xD0D0D0D0,
                   CallerESI = 0x51515151, CallerEDI = 0xD1D1D1D1;
// What the bodies write into every register they use.
constexpr uint32_t Clobber = 0x0BADF00D;

// The emulator's stack is 64 KiB below StackTop; blocks placed right below it
// (a program's blocks come one per MiB from FirstBlock) extend it by 2 MiB.
constexpr uint32_t FirstBlock = 0x00500000, BlockSpacing = 0x00100000, StackBytes = 0x00010000;
constexpr uint32_t StackBottom = EmulatorRunner::StackTop - StackBytes;
constexpr uint32_t LowStackTarget = 200, HighStackTarget = 201;

AsmOperand Record(uint32_t word) { return Mem(OpMem32, 0, 4 * word, RecordArea); }

class FunctionRunTest : public EmulatorTest {
protected:
    // The blocks: the caller's record, fillers, then two blocks that end
    // exactly where the emulator's stack starts.
    std::vector<EmulatorBlock> Blocks() {
        std::vector<EmulatorBlock> blocks;
        blocks.push_back(Block(RecordArea, {}, true, 4 * RecordWords));
        uint32_t lowIndex = (StackBottom - FirstBlock) / BlockSpacing - 1;
        for (uint32_t i = 1; i < lowIndex; ++i) blocks.push_back(Block(100 + i, {}, false, 1));
        blocks.push_back(Block(LowStackTarget, {}, true, BlockSpacing));
        blocks.push_back(Block(HighStackTarget, {}, true, StackBottom % BlockSpacing));
        return blocks;
    }

    // Assembles the function (at the current position) and remembers where it starts.
    uint32_t AssembleFunction(const FunctionFrame& frame, uint32_t used, InstrList& body) {
        uint32_t start = CurrentCompile.CodePosition;
        WrapFunctionBody(frame, used, body, list);
        Assemble();
        return start;
    }

    // Assembles the caller of `function`: it loads the caller registers, pushes `arguments` (or leaves `argumentRoom` bytes when
    // given), calls, and records the registers; returns its position.
    uint32_t AssembleCaller(uint32_t function, std::vector<uint32_t> arguments,
                            uint32_t argumentRoom = 0,
                            AsmOperand ebx = Imm(OpImm32, CallerEBX)) {
        uint32_t start = CurrentCompile.CodePosition;
        auto add = [&](uint32_t op, std::vector<AsmOperand> operands) {
            AppendInstr(list, Instr(op, operands));
        };
        add(MnPUSH, {Reg32(RegEBP)});
        add(MnMOV, {Reg32(RegEBP), Reg32(RegESP)});
        const std::pair<uint8_t, uint32_t> loads[] = {{RegECX, CallerECX}, {RegEDX, CallerEDX},
                                                      {RegESI, CallerESI}, {RegEDI, CallerEDI}};
        add(MnMOV, {Reg32(RegEBX), ebx});
        for (auto [reg, value] : loads) add(MnMOV, {Reg32(reg), Imm(OpImm32, value)});
        add(MnMOV, {Record(BeforeESP), Reg32(RegESP)});
        if (argumentRoom) add(MnSUB, {Reg32(RegESP), Imm(OpImm32, argumentRoom)});
        for (size_t i = arguments.size(); i-- > 0;) add(MnPUSH, {Imm(OpImm32, arguments[i])});
        add(MnCALL, {PositionTarget(OpCodeTarget, function)});
        const uint8_t recorded[] = {RegEBX, RegECX, RegEDX, RegESI, RegEDI, RegEBP, RegESP};
        for (uint32_t w = 0; w < sizeof recorded; ++w) add(MnMOV, {Record(w), Reg32(recorded[w])});
        add(MnMOV, {Reg32(RegESP), Reg32(RegEBP)});
        add(MnPOP, {Reg32(RegEBP)});
        add(MnRET, {});
        Assemble();
        return start;
    }

    void LoadAll() {
        Load(Blocks());
        ASSERT_EQ(runner.AddressOf(HighStackTarget) + StackBottom % BlockSpacing, StackBottom);
        ASSERT_EQ(runner.AddressOf(LowStackTarget) + BlockSpacing, runner.AddressOf(HighStackTarget));
    }

    uint32_t Recorded(uint32_t word) {
        uint32_t value = 0;
        EXPECT_TRUE(runner.ReadWord(runner.AddressOf(RecordArea) + 4 * word, value));
        return value;
    }

    // The caller's registers survived the call, and the call removed `removed` bytes.
    void ExpectCallerStateKept(bool scratchKept, uint32_t pushedBytes, uint32_t removed,
                               uint32_t ebx = CallerEBX) {
        EXPECT_EQ(Recorded(AfterEBX), ebx);
        EXPECT_EQ(Recorded(AfterESI), CallerESI);
        EXPECT_EQ(Recorded(AfterEDI), CallerEDI);
        if (scratchKept) {
            EXPECT_EQ(Recorded(AfterECX), CallerECX);
            EXPECT_EQ(Recorded(AfterEDX), CallerEDX);
        }
        EXPECT_EQ(Recorded(AfterESP), Recorded(BeforeESP) - pushedBytes + removed);
        EXPECT_EQ(Recorded(AfterEBP), Recorded(BeforeESP)) << "the caller's EBP is back";
    }

    EmulatorResult Call(uint32_t caller, uint64_t limit = 100000) {
        EmulatorCall call;
        call.entry = caller;
        call.instructionLimit = limit;
        return runner.Call(call);
    }
};

constexpr uint32_t AllUsed = RegEAX | RegEBX | RegECX | RegEDX | RegESI | RegEDI;

// A body writing the `used` registers, EAX last with the result.
void ClobberAll(InstrList& body, uint32_t result, uint32_t used = AllUsed) {
    for (uint8_t reg : {RegEBX, RegECX, RegEDX, RegESI, RegEDI})
        if (used & reg) AppendInstr(body, Instr(MnMOV, {Reg32(reg), Imm(OpImm32, Clobber)}));
    AppendInstr(body, Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, result)}));
}

TEST_F(FunctionRunTest, FramesOfEverySizeAreBuiltAndTouchedToTheirBottom) {
    for (uint32_t size : {0u, 4u, 4095u, 4096u, 16384u, 16385u, 1u << 20}) {
        SCOPED_TRACE(size);
        TearDown();
        SetUp();
        InstrList body;
        // EAX = EBP - ESP, then the lowest frame byte is written.
        AppendInstr(body, Instr(MnMOV, {Reg32(RegEAX), Reg32(RegEBP)}));
        AppendInstr(body, Instr(MnSUB, {Reg32(RegEAX), Reg32(RegESP)}));
        if (size > 0) AppendInstr(body, Instr(MnMOV, {Mem(OpMem8, RegESP, 0), Imm(OpImm8, 1)}));
        FunctionFrame frame;
        frame.frameSize = size;
        uint32_t f = AssembleFunction(frame, RegEAX, body);
        uint32_t caller = AssembleCaller(f, {});
        LoadAll();
        EmulatorResult r = Call(caller);
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        EXPECT_EQ(r.eax, size);
        EXPECT_TRUE(r.stackBalanced);
        ExpectCallerStateKept(true, 0, 0);
    }
}

TEST_F(FunctionRunTest, CdeclKeepsEveryRegisterButEax) {
    InstrList body;
    ClobberAll(body, 42);
    FunctionFrame frame;
    frame.frameSize = 8;
    uint32_t f = AssembleFunction(frame, AllUsed, body);
    uint32_t caller = AssembleCaller(f, {1, 2});
    LoadAll();
    EmulatorResult r = Call(caller);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, 42u);
    ExpectCallerStateKept(true, 8, 0);
}

TEST_F(FunctionRunTest, StdcallRemovesItsArgumentsAndMayChangeEcxAndEdx) {
    for (uint32_t bytes : {8u, 70000u}) {
        SCOPED_TRACE(bytes);
        TearDown();
        SetUp();
        InstrList body;
        ClobberAll(body, 7);
        FunctionFrame frame;
        frame.argumentBytes = static_cast<int32_t>(bytes);
        uint32_t f = AssembleFunction(frame, AllUsed, body);
        uint32_t caller = bytes == 8 ? AssembleCaller(f, {1, 2}) : AssembleCaller(f, {}, bytes);
        LoadAll();
        EmulatorResult r = Call(caller);
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        EXPECT_EQ(r.eax, 7u);
        ExpectCallerStateKept(false, bytes, bytes);
        EXPECT_EQ(Recorded(AfterECX), Clobber);
        EXPECT_EQ(Recorded(AfterEDX), Clobber);
    }
}

TEST_F(FunctionRunTest, MemberFunctionFindsThisInEbxAndInTheReservedWord) {
    InstrList body;
    AppendInstr(body, Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, RegEBP, static_cast<uint32_t>(-4))}));
    AppendInstr(body, Instr(MnSUB, {Reg32(RegEAX), Reg32(RegEBX)}));
    AppendInstr(body, Instr(MnADD, {Reg32(RegEAX), Mem(OpMem32, RegEBX, 4 * BeforeESP)}));
    AppendInstr(body, Instr(MnMOV, {Reg32(RegESI), Imm(OpImm32, Clobber)}));
    FunctionFrame frame;
    frame.frameSize = 4;
    frame.hasThis = 1;
    DebugInfoSwitch = 1;
    uint32_t f = AssembleFunction(frame, RegEAX | RegEBX | RegESI, body);
    // `this` is the caller's record.
    uint32_t caller = AssembleCaller(f, {}, 0, Imm(OpImm32, 0, RecordArea));
    LoadAll();
    EmulatorResult r = Call(caller);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, Recorded(BeforeESP));  // [EBP-4] - this + this->word
    ExpectCallerStateKept(true, 0, 0, runner.AddressOf(RecordArea));
}

TEST_F(FunctionRunTest, DestructorReturnsItsClassSize) {
    InstrList body;
    const uint32_t used = AllUsed & ~uint32_t{RegEBX};  // `this` stays as it came
    ClobberAll(body, 5, used);
    FunctionFrame frame;
    frame.epilogueKind = EpilogueDestructor;
    frame.classSize = 24;
    frame.hasThis = 1;
    uint32_t f = AssembleFunction(frame, used, body);
    uint32_t caller = AssembleCaller(f, {});
    LoadAll();
    EmulatorResult r = Call(caller);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, 24u);
    ExpectCallerStateKept(false, 0, 0);
    EXPECT_EQ(Recorded(AfterECX), CallerECX);
    EXPECT_EQ(Recorded(AfterEDX), CallerEBX) << "the destroyed object comes back in EDX";
}

}  // namespace

namespace {

// A function that keeps its value on the stack while code after its exit label
// runs (a destruction that uses ESI): argument 1 returns through a push and a
// jump as a return statement does, argument 0 falls off the end of the body.
// Both paths must leave the saved registers and the stack intact.
TEST_F(FunctionRunTest, KeptValuesComeBackOnEveryPathIntoTheExitLabel) {
    struct Case {
        const char* what;
        TypeDesc type;
        std::vector<uint32_t> pushed;  // what the return pushes, in push order
        bool inFloat;
        double returned;
    } cases[] = {
        {"int", MakeFundamentalType(KindInt), {42}, false, 42},
        {"float", MakeFundamentalType(KindFloat), {FloatBits(1.5f)}, true, 1.5},
        {"double", MakeFundamentalType(KindDouble),
         {static_cast<uint32_t>(DoubleBits(2.25) >> 32), static_cast<uint32_t>(DoubleBits(2.25))},
         true, 2.25},
    };
    for (const Case& c : cases) {
        for (uint32_t viaReturn : {1u, 0u}) {
            SCOPED_TRACE(std::string(c.what) + (viaReturn ? " returned" : " fallen off"));
            TearDown();
            SetUp();
            const uint32_t fallThrough = 1, exitLabel = 2;
            InstrList body;
            AppendInstr(body, Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, RegEBP, 8)}));
            AppendInstr(body, Instr(MnTEST, {Reg32(RegEAX), Reg32(RegEAX)}));
            AppendInstr(body, Instr(MnJZ, {LabelRef(OpLabelRef, fallThrough)}));
            for (uint32_t word : c.pushed) AppendInstr(body, Instr(MnPUSH, {Imm(OpImm32, word)}));
            AppendInstr(body, Instr(MnJMP, {LabelRef(OpLabelRef, exitLabel)}));
            AppendInstr(body, CompilerLabel(fallThrough));
            AppendKeptValuePlaceholder(body, c.type, 1, 1);
            AppendInstr(body, CompilerLabel(exitLabel));
            AppendInstr(body, Instr(MnMOV, {Reg32(RegESI), Imm(OpImm32, Clobber)}));
            FunctionFrame frame;
            frame.frameSize = 4;
            frame.keepValueOnStack = 1;
            frame.returnType = &c.type;
            uint32_t f = AssembleFunction(frame, RegEAX | RegESI | RegEDI, body);
            uint32_t caller = AssembleCaller(f, {viaReturn});
            LoadAll();
            EmulatorResult r = Call(caller);
            ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
            ExpectCallerStateKept(true, 4, 0);
            double expected = viaReturn ? c.returned : 0;
            if (c.inFloat) {
                EXPECT_TRUE(r.hasFloat);
                EXPECT_EQ(r.floatTop, expected);
            } else {
                EXPECT_EQ(r.eax, static_cast<uint32_t>(expected));
            }
        }
    }
}

// The global entries end in a jump to their external entry, which returns for
// them; the destruction entry's frame is its own.
TEST_F(FunctionRunTest, GlobalEntriesJumpOnToTheirExternalEntry) {
    for (uint32_t kind : {EpilogueGlobalConstructor, EpilogueGlobalDestructor}) {
        SCOPED_TRACE(kind);
        TearDown();
        SetUp();
        // The external entry: EAX += 100, return.
        SymbolRecord external;
        external.address = static_cast<int32_t>(CurrentCompile.CodePosition);
        AppendInstr(list, Instr(MnADD, {Reg32(RegEAX), Imm(OpImm32, 100)}));
        AppendInstr(list, Instr(MnRET, {}));
        Assemble();
        ExternalConstructionEntry = ExternalDestructionEntry = &external;
        InstrList body;
        AppendInstr(body, Instr(MnMOV, {Mem(OpMem32, RegEBP, static_cast<uint32_t>(-4)),
                                        Imm(OpImm32, 5)}));
        AppendInstr(body, Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, RegEBP, static_cast<uint32_t>(-4))}));
        AppendInstr(body, Instr(MnMOV, {Reg32(RegESI), Imm(OpImm32, Clobber)}));
        FunctionFrame frame;
        frame.frameSize = 4;
        frame.argumentBytes = 0;
        frame.epilogueKind = kind;
        uint32_t entry = AssembleFunction(frame, RegEAX | RegESI, body);
        uint32_t caller = AssembleCaller(entry, {});
        LoadAll();
        EmulatorResult r = Call(caller);
        ExternalConstructionEntry = ExternalDestructionEntry = nullptr;
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        EXPECT_EQ(r.eax, 105u);
        ExpectCallerStateKept(true, 0, 0);
    }
}

// Sizes far beyond the short immediates encode: the frame size in SUB's
// 32-bit immediate, the probe loop's jump back in its short form.
TEST_F(FunctionRunTest, LargeFramesEncode) {
    for (uint32_t size : {100u << 20, 0x80000000u}) {
        SCOPED_TRACE(size);
        TearDown();
        SetUp();
        InstrList body;
        FunctionFrame frame;
        frame.frameSize = size;
        AssembleFunction(frame, 0, body);
        std::vector<uint8_t> bytes = CodeBytes();
        // PUSH EBP; MOV EBP, ESP; SUB ESP, imm32.
        ASSERT_GE(bytes.size(), 9u);
        EXPECT_EQ(bytes[0], 0x55);
        EXPECT_EQ(bytes[3], 0x81);
        EXPECT_EQ(bytes[4], 0xEC);
        EXPECT_EQ(WordAt(bytes, 5), size);
        // The loop: INC, SUB EAX, 4096 and JNZ back to the INC: 14 bytes.
        size_t jnz = bytes.size() - 2 - 2;  // before LEAVE and RET
        EXPECT_EQ(bytes[jnz], 0x75);
        EXPECT_EQ(bytes[jnz + 1], 0xF2);
    }
}

// A this-adjusting entry subtracts the adjustment from EBX and jumps to the
// function, placed before it or after it.
TEST_F(FunctionRunTest, ThisAdjustingThunkRunsIntoTheFunctionWithEbxAdjusted) {
    for (bool placedFirst : {true, false}) {
        SCOPED_TRACE(placedFirst);
        TearDown();
        SetUp();
        SymbolRecord function;
        auto assembleFunction = [&] {
            function.address = static_cast<int32_t>(CurrentCompile.CodePosition);
            AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Reg32(RegEBX)}));
            AppendInstr(list, Instr(MnRET, {}));
            Assemble();
        };
        if (placedFirst) assembleFunction();
        uint32_t thunk = CurrentCompile.CodePosition;
        ASSERT_TRUE(EmitThisAdjustingThunk(12, &function));
        std::vector<EmulatorSymbol> symbols;
        if (!placedFirst) {
            assembleFunction();
            uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&function)) +
                              SymbolTargetBias;
            symbols.push_back({target, 1, static_cast<uint32_t>(function.address)});
        }
        Load({}, symbols);
        EmulatorCall call;
        call.entry = thunk;
        call.presetEbx = true;
        call.ebx = 1000;
        EmulatorResult r = runner.Call(call);
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        EXPECT_EQ(r.eax, 988u);
        EXPECT_TRUE(r.stackBalanced);
    }
    EXPECT_FALSE(EmitThisAdjustingThunk(4, nullptr));
}

}  // namespace
