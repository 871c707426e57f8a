// Code assembled through the real encoder, placed with its data and run.
#include <gtest/gtest.h>

#include <cstring>

#include "codegen/assembler.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "core/symbol_record.h"
#include "emulator_fixture.h"

using namespace asmtest;

namespace {

// Relocation targets the tests give their blocks.
constexpr uint32_t WritableArea = 2;
// Blocks with this target are given a size and no bytes, so their content starts as zeros.
constexpr uint32_t ZeroFilledArea = 3;
constexpr uint32_t ReadOnlyArea = 6;

// On entry ESP points at the return address, so argument 0 is at ESP+4 and argument 1 at ESP+8.
// This holds only until the code pushes something.
AsmOperand Arg(uint32_t index) { return Mem(OpMem32, RegESP, 4 + 4 * index); }

TEST_F(EmulatorTest, ReturnsAConstant) {
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, 0x12345678)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    Load();
    EmulatorResult r = Run(0);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, 0x12345678u);
    EXPECT_TRUE(r.stackBalanced);
    // Nothing was left on the x87 stack, so no floating result may be reported.
    EXPECT_FALSE(r.hasFloat);
}

TEST_F(EmulatorTest, AddsTwoArgumentsAndRunsAgain) {
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Arg(0)}));
    AppendInstr(list, Instr(MnADD, {Reg32(RegEAX), Arg(1)}));
    // EDX gets a value of its own so the test can tell that it is reported separately from EAX.
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEDX), Arg(1)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    Load();
    // The second pair wraps: 0xFFFFFFFF + 1 is 0 in 32 bits, both in the emulated ADD and in the
    // expected sum. One Load serves all three calls.
    const uint32_t cases[][2] = {{2, 3}, {0xFFFFFFFFu, 1}, {0, 0}};
    for (const auto& c : cases) {
        EmulatorResult r = Run(0, {c[0], c[1]});
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        EXPECT_EQ(r.eax, c[0] + c[1]);
        EXPECT_EQ(r.edx, c[1]);
        EXPECT_TRUE(r.stackBalanced);
    }
}

TEST_F(EmulatorTest, ReadsAndWritesGlobalsThroughRelocations) {
    // data[4] += 1, returned; zero[8] = data[4].
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, 0, 4, WritableArea)}));
    AppendInstr(list, Instr(MnADD, {Reg32(RegEAX), Imm(OpImm32, 1)}));
    AppendInstr(list, Instr(MnMOV, {Mem(OpMem32, 0, 4, WritableArea), Reg32(RegEAX)}));
    // One value is stored to two blocks at different offsets, so a relocation that lost its target
    // or its addend would change the wrong word.
    AppendInstr(list, Instr(MnMOV, {Mem(OpMem32, 0, 8, ZeroFilledArea), Reg32(RegEAX)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    uint32_t data[2] = {0xAAAAAAAAu, 41};
    // The first block takes its size from its 8 bytes; the second has none and asks for 16 bytes,
    // which must read as zero until written.
    Load({Block(WritableArea, BytesOf(data, sizeof data), true),
          Block(ZeroFilledArea, {}, true, 16)});
    EmulatorResult r = Run(0);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, 42u);
    uint32_t word = 0;
    // Blocks get their addresses from Load, so the test finds a word by the block's target plus an
    // offset.
    ASSERT_TRUE(runner.ReadWord(runner.AddressOf(WritableArea) + 4, word));
    EXPECT_EQ(word, 42u);
    ASSERT_TRUE(runner.ReadWord(runner.AddressOf(WritableArea), word));
    EXPECT_EQ(word, 0xAAAAAAAAu);  // the neighbour is untouched
    ASSERT_TRUE(runner.ReadWord(runner.AddressOf(ZeroFilledArea) + 8, word));
    EXPECT_EQ(word, 42u);
    ASSERT_TRUE(runner.ReadWord(runner.AddressOf(ZeroFilledArea) + 12, word));
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(Run(0).eax, 43u);  // memory persists between calls
}

TEST_F(EmulatorTest, LoadsADoubleFromReadOnlyData) {
    // Offset 8 selects the second double, so a lost addend would return 1.5. Both values are exact
    // in binary and can be compared for equality.
    AppendInstr(list, Instr(MnFLD, {Mem(OpMem64, 0, 8, ReadOnlyArea)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    double values[2] = {1.5, -2.25};
    Load({Block(ReadOnlyArea, BytesOf(values, sizeof values), false)});
    for (int call = 0; call < 2; ++call) {  // the value left by the first call goes
        EmulatorResult r = Run(0);
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        ASSERT_TRUE(r.hasFloat);
        EXPECT_EQ(r.floatTop, -2.25);
    }
}

TEST_F(EmulatorTest, WriteToReadOnlyDataIsReported) {
    AppendInstr(list, Instr(MnMOV, {Mem(OpMem32, 0, 0, ReadOnlyArea), Reg32(RegEAX)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    // The same store would succeed in a writable block. The refusal is reported with the outcome
    // also used for addresses where nothing is mapped.
    Load({Block(ReadOnlyArea, {1, 2, 3, 4}, false)});
    EXPECT_EQ(Run(0).outcome, EmulatorOutcome::UnmappedAccess);
}

TEST_F(EmulatorTest, CallsBetweenFunctionsOfOneBlock) {
    // g(x) = x + 5 at 0; f() = g(7) + 1 calls g by position and through a symbol.
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Arg(0)}));
    AppendInstr(list, Instr(MnADD, {Reg32(RegEAX), Imm(OpImm32, 5)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    // Taken between the two Assemble calls, this is the end of g and so the start of f, the entry
    // for Run.
    const uint32_t f = CurrentCompile.CodePosition;
    SymbolRecord g;
    g.address = -1;  // not placed as far as the assembler knows: a relocation
    AppendInstr(list, Instr(MnPUSH, {Imm(OpImm32, 7)}));
    AppendInstr(list, Instr(MnCALL, {PositionTarget(OpCodeTarget, 0)}));
    // The first result, 12, overwrites the argument still on the stack, so the second call gets it
    // without another PUSH and returns 17; the final 1 makes 18.
    AppendInstr(list, Instr(MnMOV, {Mem(OpMem32, RegESP, 0), Reg32(RegEAX)}));
    AppendInstr(list, Instr(MnCALL, {SymbolTarget(OpCodeTarget, &g)}));
    AppendInstr(list, Instr(MnADD, {Reg32(RegESP), Imm(OpImm32, 4)}));
    AppendInstr(list, Instr(MnADD, {Reg32(RegEAX), Imm(OpImm32, 1)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    // The assembler names a symbol in a relocation by the low 32 bits of its record's address plus
    // a bias. The same sum has to be built here, or the relocation finds no match.
    const uint32_t gTarget =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&g)) + SymbolTargetBias;
    // Places g at offset 0 of the code area, the same spot the call by position reaches.
    Load({}, {EmulatorSymbol{gTarget, CodeAreaTarget, 0}});
    EmulatorResult r = Run(f);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, 7u + 5 + 5 + 1);
    EXPECT_TRUE(r.stackBalanced);
}

// Host functions reached through symbols: they read the arguments, change
// registers and memory, and return removing their arguments when asked to.
TEST_F(EmulatorTest, HostFunctionsActAndReturnThroughTheirEntry) {
    // The relocation targets are made from the addresses of these records, so they have to stay in
    // place until the program is loaded.
    SymbolRecord callee[2];  // removes 8 bytes; leaves them to the caller
    std::vector<EmulatorHostFunction> functions;
    std::vector<uint32_t> entries;
    uint32_t written = 0;
    for (uint32_t k = 0; k < 2; ++k) {
        entries.push_back(CurrentCompile.CodePosition);
        callee[k].address = -1;
        // Arguments are pushed from last to first: 3 becomes Argument(1) and 10 Argument(0), so
        // the host function returns 10 - 3 = 7.
        AppendInstr(list, Instr(MnPUSH, {Imm(OpImm32, 3)}));
        AppendInstr(list, Instr(MnPUSH, {Imm(OpImm32, 10)}));
        AppendInstr(list, Instr(MnCALL, {SymbolTarget(OpCodeTarget, &callee[k])}));
        // Only the second callee leaves its 8 bytes behind. Without this addition RET would take a
        // pushed argument as its return address.
        if (k == 1) AppendInstr(list, Instr(MnADD, {Reg32(RegESP), Imm(OpImm32, 8)}));
        // ECX is copied to EDX so that the register the host function changed can be checked after
        // the return.
        AppendInstr(list, Instr(MnMOV, {Reg32(RegEDX), Reg32(RegECX)}));
        AppendInstr(list, Instr(MnRET, {}));
        Assemble();
        uint32_t target =
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&callee[k])) + SymbolTargetBias;
        functions.push_back({target,
                             [&written](EmulatorHostCall& call) {
                                 call.eax = call.Argument(0) - call.Argument(1);
                                 call.ecx = 0x77;
                                 uint32_t word = 0x5A5A5A5A;
                                 // The word is written below ESP, in unused stack, so it cannot
                                 // overwrite the return address or the arguments. Reading it back
                                 // shows that both directions work from inside a host call.
                                 call.runner.Write(call.esp - 16, &word, 4);
                                 call.runner.ReadWord(call.esp - 16, written);
                             },
                             uint16_t(k == 0 ? 8 : 0)});
    }
    Load({}, {}, functions);
    for (uint32_t entry : entries) {
        // Cleared for each entry, so a value from the first caller cannot pass for the second
        // one's.
        written = 0;
        EmulatorResult r = Run(entry);
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        EXPECT_EQ(r.eax, 7u);
        EXPECT_EQ(r.edx, 0x77u);
        EXPECT_TRUE(r.stackBalanced);
        EXPECT_EQ(written, 0x5A5A5A5Au);
    }
}

// A counted run goes in slices; one that ends at a host function's RET (its
// hook has run) resumes there without running the function again. A round of
// the loop is four instructions (CALL, the RET, DEC, JNZ) and the entries
// start it after 0 to 3 more, so one of them meets any slice length there.
TEST_F(EmulatorTest, ACountedRunResumedAtAHostFunctionCallsItOnce) {
    constexpr uint32_t Rounds = 300000;
    SymbolRecord callee;
    callee.address = -1;
    std::vector<uint32_t> entries;
    for (uint32_t extra = 0; extra < 4; ++extra) {
        entries.push_back(CurrentCompile.CodePosition);
        AppendInstr(list, Instr(MnMOV, {Reg32(RegECX), Imm(OpImm32, Rounds)}));
        // These moves change nothing but count as one instruction each, shifting the loop against
        // the slice boundary.
        for (uint32_t k = 0; k < extra; ++k) AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Reg32(RegEAX)}));
        // The four functions are assembled one after another, and each loop gets a label number of
        // its own, 1 to 4.
        AppendInstr(list, CompilerLabel(1 + extra));
        AppendInstr(list, Instr(MnCALL, {SymbolTarget(OpCodeTarget, &callee)}));
        // The loop counter lives in ECX, which the host function leaves alone; DEC sets the zero
        // flag that JNZ tests.
        AppendInstr(list, Instr(MnDEC, {Reg32(RegECX)}));
        AppendInstr(list, Instr(MnJNZ, {LabelRef(OpLabelRef, 1 + extra)}));
        AppendInstr(list, Instr(MnRET, {}));
        Assemble();
    }
    uint32_t calls = 0;
    uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&callee)) + SymbolTargetBias;
    Load({}, {}, {{target, [&calls](EmulatorHostCall&) { ++calls; }, 0}});
    for (uint32_t entry : entries) {
        calls = 0;
        EmulatorCall call;
        call.entry = entry;
        // A run needs about 4 * 300000 = 1200000 instructions and the limit is 3000000, so the run
        // is counted but ends by returning.
        call.instructionLimit = 10 * Rounds;
        EXPECT_EQ(runner.Call(call).outcome, EmulatorOutcome::Returned);
        // The count must be exact: a hook run again after a resume would give at least one call
        // too many.
        EXPECT_EQ(calls, Rounds) << "entry at " << entry;
    }
}

// Forward LOOP to an `_asm` label and forward JECXZ to a compiler label:
// f(n) adds 10 per round and 1 per round that loops on; f(0) is 100.
TEST_F(EmulatorTest, ForwardLoopAndJecxzRun) {
    SymbolRecord next;
    next.address = -1;
    next.sectionWord.word = 7;
    AppendInstr(list, Instr(MnMOV, {Reg32(RegECX), Arg(0)}));
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, 100)}));
    // With n at 0 this leaves at once with the 100 still in EAX. Entering the loop instead would
    // make LOOP wrap ECX to 0xFFFFFFFF.
    AppendInstr(list, Instr(MnJECXZ, {LabelRef(OpLabelRef, 1)}));
    // Drops the 100, so any other n starts its sum from zero.
    AppendInstr(list, Instr(MnXOR, {Reg32(RegEAX), Reg32(RegEAX)}));
    AppendInstr(list, CompilerLabel(2));
    AppendInstr(list, Instr(MnADD, {Reg32(RegEAX), Imm(OpImm32, 10)}));
    // LOOP lowers ECX and jumps to next while it is not zero; on the last round it falls through
    // to the jump that leaves.
    AppendInstr(list, Instr(MnLOOP, {SymbolTarget(OpCodeTarget, &next)}));
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 1)}));
    AppendInstr(list, RecordOperand(AsmOpUserLabel, &next));
    AppendInstr(list, Instr(MnINC, {Reg32(RegEAX)}));
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 2)}));
    AppendInstr(list, CompilerLabel(1));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    const uint32_t nextTarget =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&next)) + SymbolTargetBias;
    // The record's address was -1 before Assemble placed the label, so this symbol can be built
    // only after it.
    Load({}, {EmulatorSymbol{nextTarget, CodeAreaTarget, static_cast<uint32_t>(next.address)}});
    for (uint32_t n : {0u, 1u, 3u}) {
        EmulatorResult r = Run(0, {n});
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
        // For n = 3 the sum goes 10, 11, 21, 22, 32: three tens and two ones, since the last round
        // does not loop on. For n = 1 it is just 10.
        EXPECT_EQ(r.eax, n ? 10 * n + n - 1 : 100u) << n;
    }
}

TEST_F(EmulatorTest, PresetRegistersReachTheCode) {
    // A member read through `this` in EBX, plus ECX.
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, RegEBX, 4)}));
    AppendInstr(list, Instr(MnADD, {Reg32(RegEAX), Reg32(RegECX)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    uint32_t object[2] = {0, 30};
    Load({Block(WritableArea, BytesOf(object, sizeof object), true)});
    EmulatorCall call;
    call.presetEbx = true;
    // The object's address exists only after Load, so the register can be set no earlier.
    call.ebx = runner.AddressOf(WritableArea);
    call.presetEcx = true;
    call.ecx = 12;
    EmulatorResult r = runner.Call(call);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    // 30 from the member at offset 4 plus 12 from ECX; if either register were not preset, the sum
    // would differ or the read would fail.
    EXPECT_EQ(r.eax, 42u);
}

TEST_F(EmulatorTest, RunawayLoopStopsAtTheLimit) {
    AppendInstr(list, CompilerLabel(1));
    // The jump goes to itself and no RET follows, so only the instruction limit can end this call.
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 1)}));
    Assemble();
    Load();
    EmulatorCall call;
    call.instructionLimit = 1000;
    EXPECT_EQ(runner.Call(call).outcome, EmulatorOutcome::LimitReached);
}

TEST_F(EmulatorTest, UnmappedReadIsReported) {
    // No base register and no block target: the operand is the bare address 0x10, where this
    // program has mapped nothing.
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, 0, 0x10)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    Load();
    EXPECT_EQ(Run(0).outcome, EmulatorOutcome::UnmappedAccess);
    EXPECT_EQ(Run(0).outcome, EmulatorOutcome::UnmappedAccess);  // and again, no crash
}

TEST(EmulatorRunner, ProgramsThatCannotBePlacedAreRefused) {
    EmulatorRunner runner;
    EmulatorProgram unknownTarget;
    unknownTarget.code = {0xB8, 0, 0, 0, 0, 0xC3};
    // A four-byte field at position 1 fits into the six bytes of code, so the target 9, which no
    // block or symbol defines, is the only reason to refuse.
    unknownTarget.relocations = {{1, 9, EmulatorFieldKind::Absolute32}};
    EXPECT_FALSE(runner.Load(unknownTarget));
    // After a refused Load there is nothing to run, and Call reports that instead of executing.
    EXPECT_EQ(runner.Call(EmulatorCall{}).outcome, EmulatorOutcome::BadProgram);
    EmulatorProgram fieldPastEnd = unknownTarget;
    // Here the target is known but the field would cover bytes 3 to 6, while the code ends at byte
    // 5.
    fieldPastEnd.relocations = {{3, CodeAreaTarget, EmulatorFieldKind::Absolute32}};
    EXPECT_FALSE(runner.Load(fieldPastEnd));
    EmulatorProgram fine = unknownTarget;
    fine.relocations.clear();
    // The same runner accepts a good program after two refusals, so a failed Load does not spoil
    // later ones.
    ASSERT_TRUE(runner.Load(fine));
    EXPECT_EQ(runner.Call(EmulatorCall{}).outcome, EmulatorOutcome::Returned);
}

}  // namespace
