// The assembler driver against the stand-in host's real encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "assembler_fixture.h"
#include "codegen/assembler.h"
#include "codegen/mnemonic_table.h"
#include "core/error_record.h"
#include "core/symbol_record.h"
#include "host/asm_error_text.h"
#include "host/instruction_encoder.h"
#include "core/compile_state.h"

using namespace asmtest;

namespace {

// The label is at 0 and the jump at 100, so the distance is known when the jump is encoded. An
// automatic-size reference tries the 8-bit form first, and here that form reaches, so the encoder
// is called just once.
TEST_F(AssemblerTest, BackwardShortJumpIsAccepted) {
    AppendInstr(list, CompilerLabel(1));
    AppendFiller(list, 100);
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 1)}));
    ASSERT_TRUE(AssembleInstructionList(list));
    ASSERT_EQ(EncoderCalls.size(), 1u);
    // Kind 20 is a code target with an 8-bit field and kind 21 one with a 32-bit field. The
    // operand's value is the target's position in the code, not a displacement; the encoder works
    // that out from the code position it is given.
    EXPECT_EQ(EncoderCalls[0].record.operands[0].kind, 20u);
    EXPECT_EQ(EncoderCalls[0].record.operands[0].value, 0u);
    std::vector<uint8_t> code = CodeBytes();
    ASSERT_EQ(code.size(), 102u);
    EXPECT_EQ(code[100], 0xEB);
    // The processor adds the displacement to the address after the jump. The two-byte jump at 100
    // ends at 102, so reaching 0 takes 0 - 102 = -102.
    EXPECT_EQ(static_cast<int8_t>(code[101]), -102);
    EXPECT_EQ(CurrentCompile.CodePosition, 102u);
    // Both ends lie in the same code area, so their distance stays the same wherever that area is
    // placed and the jump needs no relocation.
    EXPECT_TRUE(RelocationRecords.empty());
}

// A two-byte jump at 200 would need 0 - 202 = -202, which is below the -128 an 8-bit field can
// hold. The first call therefore fails and the same operand is sent again with the near kind.
TEST_F(AssemblerTest, BackwardJumpTooFarForShortIsRetriedNear) {
    AppendInstr(list, CompilerLabel(1));
    AppendFiller(list, 200);
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 1)}));
    ASSERT_TRUE(AssembleInstructionList(list));
    ASSERT_EQ(EncoderCalls.size(), 2u);
    // A result of -1 is the encoder's refusal. In a backward jump of automatic size it leads to
    // the second call and not to a diagnostic.
    EXPECT_EQ(EncoderCalls[0].result, -1);
    EXPECT_EQ(EncoderCalls[1].record.operands[0].kind, 21u);
    EXPECT_EQ(EncoderCalls[1].record.operands[0].value, 0u);  // still the label's position
    std::vector<uint8_t> code = CodeBytes();
    ASSERT_EQ(code.size(), 205u);
    EXPECT_EQ(code[200], 0xE9);
    // The near form is E9 and four bytes, so it ends at 205 and the displacement grows from -202
    // to 0 - 205 = -205.
    EXPECT_EQ(static_cast<int32_t>(WordAt(code, 201)), -205);
}

// A forward label has no position yet when the jump is encoded, so an automatic-size jump takes
// the near form at once and its field is filled in when the label is known. It is not shortened
// afterwards, even though 19 or 10 bytes would fit in an 8-bit field.
TEST_F(AssemblerTest, ForwardJumpIsSentNearAndPatched) {
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 7, 3)}));  // field at 1
    AppendInstr(list, Instr(MnJZ, {LabelRef(OpLabelRefNear, 7)}));  // 0F 84, field at 7
    AppendFiller(list, 10);
    AppendInstr(list, CompilerLabel(7));                              // at 21
    ASSERT_TRUE(AssembleInstructionList(list));
    EXPECT_EQ(EncoderCalls[0].record.operands[0].kind, 21u);
    std::vector<uint8_t> code = CodeBytes();
    // The jumps take 5 and 6 bytes and the filler 10, which makes 21. The label itself adds no
    // bytes.
    ASSERT_EQ(code.size(), 21u);
    // A 32-bit field at 1 ends at 5, where the next instruction starts, so the distance to 21 is
    // 16. The reference's addend of 3 is added on top, giving 19.
    EXPECT_EQ(WordAt(code, 1), 21u - 1 - 4 + 3);
    EXPECT_EQ(WordAt(code, 7), 21u - 7 - 4);
    EXPECT_TRUE(RelocationRecords.empty());
}

// The jump takes bytes 0 and 1 and the label is at 129, so the displacement is 129 - 2 = 127, the
// largest that a signed byte holds.
TEST_F(AssemblerTest, ForwardShortReferenceWithinRangeIsPatched) {
    AppendInstr(list, Instr(MnJZ, {LabelRef(OpLabelRefShort, 2)}));
    AppendFiller(list, 127);
    AppendInstr(list, CompilerLabel(2));
    ASSERT_TRUE(AssembleInstructionList(list));
    EXPECT_EQ(EncoderCalls[0].record.operands[0].kind, 20u);
    std::vector<uint8_t> code = CodeBytes();
    EXPECT_EQ(code[1], 127);
    EXPECT_TRUE(RelocationRecords.empty());
}

// The label is at 132 and would need 132 - 2 = 130. The encoder has already accepted the short
// form by then, so the failure comes from patching the field once the label is placed.
TEST_F(AssemblerTest, ForwardShortReferenceOutOfRangeIsDiagnostic199) {
    AppendInstr(list, Instr(MnJZ, {LabelRef(OpLabelRefShort, 2)}, 9));
    AppendFiller(list, 130);
    AppendInstr(list, CompilerLabel(2));
    EXPECT_FALSE(AssembleInstructionList(list));
    EXPECT_EQ(DiagnosticCodes, std::vector<uint32_t>{199});
    // 199 is the compiler's own diagnostic number, while 135 is the number with which the host is
    // asked for its error text. The two are recorded in separate lists.
    EXPECT_EQ(ErrorTextNumbers, std::vector<int32_t>{135});
}

// The 8-bit reach of a jump, at its boundary in both directions. A backward
// jump of chosen size is retried near; a short one is not, nor is a forward one
// (its field is patched at the end).
TEST_F(AssemblerTest, ShortJumpReachEndsAtMinus128AndPlus127) {
    const struct {
        uint32_t kind;
        bool backward;
        uint32_t filler;     // bytes between the jump and the label
        bool assembles;
        uint8_t firstByte;   // of the jump
        // The signed value expected in the jump's field. Rows that fail leave it and firstByte at
        // 0, and the loop moves on before reading either.
        int32_t displacement;
    } cases[] = {
        {OpLabelRefShort, false, 127, true, 0x74, 127},
        {OpLabelRefShort, false, 128, false, 0, 0},
        {OpLabelRefShort, true, 126, true, 0x74, -128},
        {OpLabelRefShort, true, 127, false, 0, 0},
        {OpLabelRef, true, 126, true, 0x74, -128},
        {OpLabelRef, true, 127, true, 0x0F, -133},
    };
    // A short JZ is 2 bytes and a near one 6. Forward, the displacement equals the filler;
    // backward it is minus the filler and the jump's own length. So 126 gives -128 and still fits,
    // while 127 would give -129, and the near retry then holds -(127 + 6) = -133.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "case " << i);
        // Each row needs an empty list, code file and set of records. TearDown comes first because
        // the framework has already called SetUp for this test, and the last SetUp is matched by
        // the framework's closing TearDown.
        TearDown();
        SetUp();
        if (c.backward) AppendInstr(list, CompilerLabel(3));
        if (c.backward) AppendFiller(list, c.filler);
        AppendInstr(list, Instr(MnJZ, {LabelRef(c.kind, 3)}, 5));
        if (!c.backward) AppendFiller(list, c.filler);
        if (!c.backward) AppendInstr(list, CompilerLabel(3));
        bool assembled = AssembleInstructionList(list);
        EXPECT_EQ(assembled, c.assembles);
        if (!c.assembles) {
            EXPECT_EQ(DiagnosticCodes, std::vector<uint32_t>{199});
            EXPECT_EQ(ErrorTextNumbers, std::vector<int32_t>{135});
            continue;
        }
        EXPECT_TRUE(DiagnosticCodes.empty());
        std::vector<uint8_t> code = CodeBytes();
        // A backward row has the label at 0 and the filler before the jump, so the jump starts at
        // the filler's size. A forward row starts with the jump.
        uint32_t at = c.backward ? c.filler : 0;
        // Checked with ASSERT because the next lines index the vector; a code file that is too
        // short would otherwise be read past its end.
        ASSERT_LT(at + 1, code.size());
        EXPECT_EQ(code[at], c.firstByte);
        // The near JZ has a two-byte opcode, 0F 84, followed by a 32-bit field. The short one has
        // a single opcode byte and an 8-bit field that must be sign-extended.
        int32_t displacement = c.firstByte == 0x0F ? static_cast<int32_t>(WordAt(code, at + 2))
                                                   : static_cast<int8_t>(code[at + 1]);
        EXPECT_EQ(displacement, c.displacement);
    }
}

// The first placement counts for references on either side of the second one. If position 15
// replaced position 5, the first jump would hold 10 instead of 0 and the last one -2 instead of
// -12.
TEST_F(AssemblerTest, ALabelPlacedTwiceKeepsItsFirstPosition) {
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRefNear, 6)}));  // field at 1
    AppendInstr(list, CompilerLabel(6));                               // at 5
    AppendFiller(list, 10);
    AppendInstr(list, CompilerLabel(6));                               // at 15, ignored
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 6)}));       // at 15
    ASSERT_TRUE(AssembleInstructionList(list));
    std::vector<uint8_t> code = CodeBytes();
    ASSERT_EQ(code.size(), 17u);
    // The near jump ends at 5, just where the label is first placed, so its displacement is 0.
    EXPECT_EQ(WordAt(code, 1), 0u);
    EXPECT_EQ(code[15], 0xEB);
    // The short jump at 15 ends at 17, and the label stays at 5, which gives -12.
    EXPECT_EQ(static_cast<int8_t>(code[16]), 5 - 17);
}

// Five references are mixed so that the two jumps, which need no relocation once label 2 is
// placed, stand between the three that do. The remaining records must keep the order of their
// positions and their own targets.
TEST_F(AssemblerTest, PatchedLabelReferencesLeaveTheOtherRelocationsInOrder) {
    AppendInstr(list, Instr(MnMOV, {Mem(OpMem32, 0, 0x20, 3), Reg32(RegEAX)}));  // field at 1
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 2)}));                  // patched
    // A push stores the label's address and not a distance. The address depends on where the code
    // area ends up, so this reference stays as an absolute relocation against CodeAreaTarget.
    AppendInstr(list, Instr(MnPUSH, {LabelRef(OpLabelRef, 2)}));                 // field at 11
    AppendInstr(list, Instr(MnJZ, {LabelRef(OpLabelRefShort, 2)}));              // patched
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, 0, 0x30, 4)}));  // field at 18
    AppendInstr(list, CompilerLabel(2));
    ASSERT_TRUE(AssembleInstructionList(list));
    ASSERT_EQ(RelocationRecords.size(), 3u);
    // The instructions start at 0, 5, 10, 15 and 17. The moves and the push have one opcode byte
    // before the field, which puts their fields at 1, 11 and 18.
    const uint32_t positions[] = {1, 11, 18};
    const uint32_t targets[] = {3, CodeAreaTarget, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RelocationRecords[i].position, positions[i]);
        EXPECT_EQ(RelocationRecords[i].target, targets[i]);
        EXPECT_EQ(RelocationRecords[i].kind, RelocAbsolute);
    }
}

// LOOP has only an 8-bit form. At 200 it would need 0 - 202 = -202, and sending it again as near
// could not help, so the first refusal is reported directly.
TEST_F(AssemblerTest, BackwardLoopOutOfRangeIsNotRetried) {
    AppendInstr(list, CompilerLabel(4));
    AppendFiller(list, 200);
    AppendInstr(list, Instr(MnLOOP, {LabelRef(OpLabelRef, 4)}));
    EXPECT_FALSE(AssembleInstructionList(list));
    EXPECT_EQ(EncoderCalls.size(), 1u);
    EXPECT_EQ(DiagnosticCodes, std::vector<uint32_t>{199});
    EXPECT_EQ(ErrorTextNumbers, std::vector<int32_t>{135});
}

// The jumps without a near form: a forward target of automatic size is sent
// short, to a label as an 8-bit reference patched at the end, to a symbol (an
// `_asm` label) as a kind-5 relocation; only a label out of reach is 199.
TEST_F(AssemblerTest, ForwardLoopsAndCxJumpsAreSentShort) {
    // Each of these opcodes must be treated as having a short form only. One left out of that
    // treatment would be sent with kind 21 and fail the check on the operand's kind.
    const uint32_t opcodes[] = {MnLOOP, 236, 237, 238, MnLOOPNZ, MnJCXZ, MnJECXZ};
    for (uint32_t opcode : opcodes) {
        // 127 is the last distance that a signed byte can hold and 128 the first that it cannot,
        // whatever the length of the instruction before the filler.
        for (uint32_t gap : {127u, 128u}) {
            SCOPED_TRACE(testing::Message() << MnemonicText(opcode) << " " << gap);
            ClearInstrList(list);
            EncoderCalls.clear();
            DiagnosticCodes.clear();
            ErrorTextNumbers.clear();
            RelocationRecords.clear();
            // The clearing above empties the list and the recorded results but does not move the
            // code position, so each round's bytes follow those of the earlier rounds. The start
            // is noted to find this round's instruction.
            const uint32_t start = CurrentCompile.CodePosition;
            AppendInstr(list, Instr(opcode, {LabelRef(OpLabelRef, 3)}, 4));
            AppendFiller(list, gap);
            AppendInstr(list, CompilerLabel(3));
            bool reached = AssembleInstructionList(list);
            ASSERT_EQ(EncoderCalls.size(), 1u);
            EXPECT_EQ(EncoderCalls[0].record.operands[0].kind, 20u);
            if (gap == 127) {
                EXPECT_TRUE(reached);
                // The encoder's result is the instruction's length and its 8-bit field is the last
                // byte. Counting back from the end works for differing lengths, such as JCXZ,
                // which carries an address-size prefix in 32-bit code.
                EXPECT_EQ(CodeBytes().at(start + EncoderCalls[0].result - 1), 127);
                EXPECT_TRUE(DiagnosticCodes.empty());
                EXPECT_TRUE(RelocationRecords.empty());
            } else {
                EXPECT_FALSE(reached);
                EXPECT_EQ(DiagnosticCodes, std::vector<uint32_t>{199});
                EXPECT_EQ(ErrorTextNumbers, std::vector<int32_t>{135});
            }
        }
    }
}

// An address of -1 marks a symbol that has no place in the code yet. Unlike a compiler label it is
// not patched at the end of the list: the reference leaves as a relocation that carries its own
// addend and source line.
TEST_F(AssemblerTest, ForwardLoopToAnAsmLabelIsAKind5Relocation) {
    SymbolRecord label;
    label.address = -1;
    StartAt(0x10);
    AppendInstr(list, Instr(MnLOOP, {SymbolTarget(OpCodeTarget, &label, 1)}, 8));
    ASSERT_TRUE(AssembleInstructionList(list));
    ASSERT_EQ(EncoderCalls.size(), 1u);
    EXPECT_EQ(EncoderCalls[0].record.operands[0].kind, 20u);
    ASSERT_EQ(RelocationRecords.size(), 1u);
    const RelocationRecord& r = RelocationRecords[0];
    EXPECT_EQ(r.kind, RelocRelative8);
    // The instruction starts at 0x10 and has one opcode byte, so its 8-bit field is at 0x11.
    EXPECT_EQ(r.position, 0x11u);
    // The relocation names the symbol by the value in the operand's extra field, which is compared
    // with the operand still held in the list.
    EXPECT_EQ(r.target, list.head->operands[0].extra);
    EXPECT_EQ(r.addend, 1u);
    EXPECT_EQ(r.line, 8u);
}

// A near target asked for explicitly stays near and is refused.
TEST_F(AssemblerTest, ForwardNearLoopIsRefused) {
    AppendInstr(list, Instr(MnLOOP, {LabelRef(OpLabelRefNear, 3)}));
    AppendInstr(list, CompilerLabel(3));
    EXPECT_FALSE(AssembleInstructionList(list));
    // A single call shows that the size is not changed in this direction either: a refused near
    // target is not tried again as short.
    EXPECT_EQ(EncoderCalls.size(), 1u);
    EXPECT_EQ(DiagnosticCodes, std::vector<uint32_t>{199});
}

// A host that answers "absolute field at 0" for instructions without a code target.
int32_t VOREL_CDECL AbsoluteFieldEverywhere(const HostAsmRecord* record, uint32_t position,
                                            uint32_t* targetA, uint32_t* offsetA,
                                            uint32_t* targetB, uint32_t* offsetB,
                                            uint32_t* codeFieldOffset,
                                            uint8_t* codeFieldIsRelative, uint8_t* buffer32) {
    // The real encoder runs first so that the bytes, the length and the operand fields are true.
    // Only the two outputs that describe a code field are then overwritten.
    int32_t result = HostEncodeInstruction(record, position, targetA, offsetA, targetB, offsetB,
                                           codeFieldOffset, codeFieldIsRelative, buffer32);
    bool codeTarget = false;
    for (const HostAsmOperand& op : record->operands)
        codeTarget = codeTarget || op.kind == 20 || op.kind == 21;
    // Offset 0 is a valid offset, so the driver cannot tell from the answer alone that there is no
    // field. It has to look at the operands it sent; otherwise it would relocate the instruction's
    // opcode byte.
    if (!codeTarget) {
        *codeFieldOffset = 0;
        *codeFieldIsRelative = 0;
    }
    return result;
}

// The move takes bytes 0 to 4 and the NOP byte 5, so the label is at 6 and so is the push. The
// field after the push's opcode byte is at 7 and holds the label's position, 6.
TEST_F(AssemblerTest, NoCodeFieldWithoutACodeTarget) {
    HostInstructionEncoder = AbsoluteFieldEverywhere;
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, 7)}));
    AppendInstr(list, Instr(255, {}));  // NOP: one byte
    AppendInstr(list, CompilerLabel(1));
    AppendInstr(list, Instr(MnPUSH, {LabelRef(OpLabelRef, 1)}));
    ASSERT_TRUE(AssembleInstructionList(list));
    // Only the pushed label address, at 7, is relocated.
    ASSERT_EQ(RelocationRecords.size(), 1u);
    EXPECT_EQ(RelocationRecords[0].position, 7u);
    EXPECT_EQ(RelocationRecords[0].target, CodeAreaTarget);
    EXPECT_EQ(WordAt(CodeBytes(), 7), 6u);
}

TEST_F(AssemblerTest, NotEncodableErrorCarriesTheHostText) {
    // The column is set to all ones, since the error is known by file and line only.
    ErrorRecord error;
    FillNotEncodableError(error, 3, 42);
    char hostText[1024];
    // The expected text is asked from the host with the same error number, 135, so the test does
    // not depend on its wording. The last check is needed because two empty strings would also
    // compare equal.
    HostAsmErrorText(2, 135, 0, 0, hostText);
    EXPECT_EQ(error.code, 199u);
    EXPECT_EQ(error.file, 3);
    EXPECT_EQ(error.line, 42u);
    EXPECT_EQ(error.column, 0xFFFFFFFFu);
    EXPECT_EQ(error.firstText, hostText);
    EXPECT_FALSE(error.firstText.empty());
}

// A function that already has an address is called by a finished displacement, and one with
// address -1 through a relocation. The three encoder calls are two for the first function and one
// for the second, which is sent near from the start.
TEST_F(AssemblerTest, CallsOfPlacedAndUnplacedFunctions) {
    SymbolRecord placed;
    placed.address = 0x40;
    SymbolRecord unplaced;
    unplaced.address = -1;
    StartAt(0x100);
    AppendInstr(list, Instr(MnCALL, {SymbolTarget(OpCodeTarget, &placed)}));
    AppendInstr(list, Instr(MnCALL, {SymbolTarget(OpCodeTarget, &unplaced, 8)}));
    ASSERT_TRUE(AssembleInstructionList(list));
    // The placed one: kind 20 refused (CALL has no short form), then near.
    ASSERT_EQ(EncoderCalls.size(), 3u);
    EXPECT_EQ(EncoderCalls[0].record.operands[0].value, 0x40u);
    EXPECT_EQ(EncoderCalls[2].record.operands[0].kind, 21u);
    std::vector<uint8_t> code = CodeBytes();
    ASSERT_EQ(code.size(), 0x100u + 10);
    EXPECT_EQ(code[0x100], 0xE8);
    // The call at 0x100 takes 5 bytes and ends at 0x105, so reaching 0x40 takes 64 - 261 = -197.
    EXPECT_EQ(static_cast<int32_t>(WordAt(code, 0x101)), 0x40 - 0x105);
    ASSERT_EQ(RelocationRecords.size(), 1u);
    const RelocationRecord& r = RelocationRecords[0];
    // The second call starts at 0x105 and its field follows the opcode byte.
    EXPECT_EQ(r.position, 0x106u);
    EXPECT_EQ(r.location, RelocInCodeArea);
    EXPECT_EQ(r.kind, RelocRelative32);
    EXPECT_EQ(r.target, list.tail->operands[0].extra);
    EXPECT_EQ(WordAt(code, 0x106), 8u);  // the field holds the addend
}

// The explicit short kind is kept for a symbol without an address, so the field is one byte and
// the relocation is the 8-bit relative kind. Whether the jump reaches is not decided here, and the
// record carries file and line along with the addend.
TEST_F(AssemblerTest, ShortJumpToUnplacedSymbolIsKind5) {
    SymbolRecord label;
    label.address = -1;
    AppendInstr(list, Instr(MnJMP, {SymbolTarget(OpCodeTargetShort, &label, 2)}, 6));
    ASSERT_TRUE(AssembleInstructionList(list));
    ASSERT_EQ(RelocationRecords.size(), 1u);
    const RelocationRecord& r = RelocationRecords[0];
    EXPECT_EQ(r.kind, RelocRelative8);
    EXPECT_EQ(r.position, 1u);
    EXPECT_EQ(r.addend, 2u);
    EXPECT_EQ(r.file, 1u);
    EXPECT_EQ(r.line, 6u);
}

// The operand is a code target, but PUSH stores it as an address. The relocation must therefore be
// absolute, not relative as it is for a call with the same kind of operand.
TEST_F(AssemblerTest, UnplacedSymbolInAnAbsoluteFieldHoldsTheAddend) {
    SymbolRecord function;
    function.address = -1;
    StartAt(0x30);
    AppendInstr(list, Instr(MnPUSH, {SymbolTarget(OpCodeTarget, &function, 6)}));
    ASSERT_TRUE(AssembleInstructionList(list));
    EXPECT_EQ(EncoderCalls[0].record.operands[0].kind, 21u);
    // A symbol without an address has no position to send, so the push's own position, 0x30, goes
    // to the encoder. The field must then be overwritten, or 0x30 would be left in it and be added
    // to the final address.
    EXPECT_EQ(EncoderCalls[0].record.operands[0].value, 0x30u);
    std::vector<uint8_t> code = CodeBytes();
    ASSERT_EQ(code.size(), 0x35u);
    EXPECT_EQ(code[0x30], 0x68);
    EXPECT_EQ(WordAt(code, 0x31), 6u);  // the addend, not the position sent
    ASSERT_EQ(RelocationRecords.size(), 1u);
    EXPECT_EQ(RelocationRecords[0].position, 0x31u);
    EXPECT_EQ(RelocationRecords[0].kind, RelocAbsolute);
    EXPECT_EQ(RelocationRecords[0].target, list.head->operands[0].extra);
}

// One instruction can need two relocations. The move has two bytes before its 32-bit displacement
// at 2, and the immediate follows at 6, so it ends at 10. The last argument given to Mem and Imm,
// 3 and 12, comes back as the relocation's target.
TEST_F(AssemblerTest, AbsoluteFieldsGetRelocations) {
    // A relocated memory operand and immediate, and a label address pushed.
    AppendInstr(list, Instr(MnMOV, {Mem(OpMem32, 0, 0x20, 3), Imm(OpImm32, 0x40, 12)}));
    AppendInstr(list, Instr(MnPUSH, {LabelRef(OpLabelRef, 5, 1)}));  // at 10, field at 11
    AppendInstr(list, CompilerLabel(5));                                // at 15
    AppendInstr(list, Instr(MnPUSH, {LabelRef(OpLabelRef, 5)}));      // backward, field at 16
    ASSERT_TRUE(AssembleInstructionList(list));
    std::vector<uint8_t> code = CodeBytes();
    ASSERT_EQ(RelocationRecords.size(), 4u);
    EXPECT_EQ(RelocationRecords[0].position, 2u);
    EXPECT_EQ(RelocationRecords[0].target, 3u);
    EXPECT_EQ(RelocationRecords[1].position, 6u);
    EXPECT_EQ(RelocationRecords[1].target, 12u);
    for (const RelocationRecord& r : RelocationRecords) EXPECT_EQ(r.kind, RelocAbsolute);
    // The forward label address became an absolute code-area relocation.
    EXPECT_EQ(RelocationRecords[2].position, 11u);
    // The forward reference names label 5 while it waits, but its final record is against the code
    // area, the same form that the backward push gets.
    EXPECT_EQ(RelocationRecords[2].target, CodeAreaTarget);
    // The field holds the label's position plus the addend, 15 + 1. The backward push of the same
    // label has no addend and holds 15.
    EXPECT_EQ(WordAt(code, 11), 16u);
    EXPECT_EQ(RelocationRecords[3].position, 16u);
    EXPECT_EQ(RelocationRecords[3].target, CodeAreaTarget);
    EXPECT_EQ(WordAt(code, 16), 15u);
}

TEST_F(AssemblerTest, LineRecordsFollowTheDebugSwitch) {
    AppendInstr(list, Instr(MnPUSH, {Reg32(RegEBP)}, 10));
    AppendInstr(list, Instr(MnPOP, {Reg32(RegEBP)}, 10));
    AppendInstr(list, CompilerLabel(1));
    AppendInstr(list, Instr(MnRET, {}, 11));
    ASSERT_TRUE(AssembleInstructionList(list));
    EXPECT_TRUE(LineRecords.empty());

    DebugInfoSwitch = 1;
    // The same list is assembled a second time without going back to position 0. The first run
    // wrote three one-byte instructions, so the push is now at 3 and the RET at 5.
    ASSERT_TRUE(AssembleInstructionList(list));
    ASSERT_EQ(LineRecords.size(), 2u);
    EXPECT_EQ(LineRecords[0].codePosition, 3u);
    EXPECT_EQ(LineRecords[0].line, 10u);
    EXPECT_EQ(LineRecords[1].codePosition, 5u);
    EXPECT_EQ(LineRecords[1].line, 11u);
    EXPECT_EQ(LineRecords[1].file, 1u);
}

// The second record has an extra flag bit set in its code word. It must be masked off before the
// opcode is compared, or the record would not be recognised as data and would go to the encoder.
TEST_F(AssemblerTest, DataRecordsAreWrittenWithoutTheEncoder) {
    AsmInstruction fromAsm = Data(3, 0xCC);
    fromAsm.code |= AsmFromAsmLineBit;
    AppendInstr(list, Data(2, 0x11));
    AppendInstr(list, fromAsm);
    ASSERT_TRUE(AssembleInstructionList(list));
    EXPECT_TRUE(EncoderCalls.empty());
    EXPECT_EQ(CodeBytes(), (std::vector<uint8_t>{0x11, 0x11, 0xCC, 0xCC, 0xCC}));
}

// The prefix is a flag in the instruction's code word. It has to be removed before the mnemonic is
// looked up and is passed on separately, so the host sees plain STOSD and puts F3 before AB.
TEST_F(AssemblerTest, RepeatPrefixReachesTheHostAsPrefixWord2) {
    AppendInstr(list, Instr(MnSTOSD | AsmRepPrefix, {}));
    ASSERT_TRUE(AssembleInstructionList(list));
    ASSERT_EQ(EncoderCalls.size(), 1u);
    EXPECT_STREQ(EncoderCalls[0].record.mnemonic, "STOSD");
    EXPECT_EQ(EncoderCalls[0].record.prefixes, 2u);
    EXPECT_EQ(CodeBytes(), (std::vector<uint8_t>{0xF3, 0xAB}));
}

// The field in the code word is a number and not a set of bits. The value 3 is therefore not 4 and
// 8 together but sends no prefix at all.
TEST_F(AssemblerTest, SecondPrefixFieldIsSentAsFourOrEight) {
    const uint32_t fields[] = {1, 2, 3};
    const uint32_t sent[] = {4, 8, 0};
    for (int i = 0; i < 3; ++i) {
        ClearInstrList(list);
        // The check below reads the first recorded call, so the calls of the previous round have
        // to go.
        EncoderCalls.clear();
        AppendInstr(list, Instr(MnMOV | (fields[i] << AsmSecondPrefixShift),
                                {Reg32(RegEAX), Mem(OpMem32, 0, 0x18)}));
        ASSERT_TRUE(AssembleInstructionList(list));
        EXPECT_EQ(EncoderCalls[0].record.prefixes, sent[i]);
    }
}

// UC2 takes bytes 0 and 1, LEAVE byte 2 and the jump bytes 3 and 4. The other records only note
// positions or are skipped, so the code has exactly five bytes.
TEST_F(AssemblerTest, DeletedRecordsLabelsAndBlocksWriteNothing) {
    SymbolRecord block;
    SymbolRecord userLabel;
    // This word is the label's number. It makes the jump's reference to label 9 find a user label
    // in the same way as a compiler label.
    userLabel.sectionWord.word = 9;
    AppendInstr(list, Instr(MnUC2, {}));
    AppendInstr(list, RecordOperand(AsmOpBlockStart, &block));
    AppendInstr(list, Instr(AsmOpDeleted, {}));
    AppendInstr(list, RecordOperand(AsmOpUserLabel, &userLabel));
    AppendInstr(list, Instr(MnLEAVE, {}));
    AppendInstr(list, Instr(MnJMP, {LabelRef(OpLabelRef, 9)}));  // back to the user label
    AppendInstr(list, RecordOperand(AsmOpBlockEnd, &block));
    DebugInfoSwitch = 1;
    ASSERT_TRUE(AssembleInstructionList(list));
    EXPECT_STREQ(EncoderCalls[0].record.mnemonic, "UC2");
    // The jump ends at 5 and its target is 2, so the displacement is -3, stored as FD.
    EXPECT_EQ(CodeBytes(), (std::vector<uint8_t>{0x0F, 0x0B, 0xC9, 0xEB, 0xFD}));
    EXPECT_EQ(block.address, 2);
    // The block starts at 2 and ends at 5. Its second word gets the length, 3, and not the end
    // position.
    EXPECT_EQ(block.secondWord, 3u);
    EXPECT_EQ(userLabel.address, 2);
    EXPECT_EQ(LineRecords.size(), 1u);
}

// The operand holds a position in the code directly, with no label or symbol behind it. It reaches
// the encoder unchanged, and as both ends are in the code area nothing is left to relocate.
TEST_F(AssemblerTest, CodePositionTargetsAreSentAsGiven) {
    StartAt(0x200);
    AppendInstr(list, Instr(MnJMP, {PositionTarget(OpCodeTargetNear, 0x100)}));
    ASSERT_TRUE(AssembleInstructionList(list));
    EXPECT_EQ(EncoderCalls[0].record.operands[0].kind, 21u);
    EXPECT_EQ(EncoderCalls[0].record.operands[0].value, 0x100u);
    EXPECT_TRUE(RelocationRecords.empty());
}

// Both failures come back as a plain false. Diagnostic 199 is for instructions that the encoder
// has refused, and here it is not to blame for the failure.
TEST_F(AssemblerTest, FailsPlainlyWithoutAnEncoderOrOnAnUnknownOpcode) {
    AppendInstr(list, Instr(600, {}));
    EXPECT_FALSE(AssembleInstructionList(list));
    // The list must be emptied first, or the unknown opcode would fail again and the missing
    // encoder would not be what is tested.
    ClearInstrList(list);
    AppendInstr(list, Instr(MnPUSH, {Reg32(RegEAX)}));
    HostInstructionEncoder = nullptr;
    EXPECT_FALSE(AssembleInstructionList(list));
    EXPECT_TRUE(DiagnosticCodes.empty());
}

// Returns a length of zero and leaves the output parameters untouched, so the driver has to check
// the result before it uses them.
int32_t VOREL_CDECL AnswerZero(const HostAsmRecord*, uint32_t, uint32_t*, uint32_t*, uint32_t*,
                               uint32_t*, uint32_t*, uint8_t*, uint8_t*) {
    return 0;
}
int32_t VOREL_CDECL AnswerTooMany(const HostAsmRecord*, uint32_t, uint32_t* targetA,
                                  uint32_t* offsetA, uint32_t* targetB, uint32_t* offsetB,
                                  uint32_t* codeFieldOffset, uint8_t* codeFieldIsRelative,
                                  uint8_t* buffer32) {
    *targetA = *offsetA = *targetB = *offsetB = *codeFieldOffset = 0;
    *codeFieldIsRelative = 1;
    // Exactly 32 bytes are written, so the buffer itself is not overrun. Only the returned length,
    // 33, is one more than the buffer can hold.
    std::memset(buffer32, 0x90, 32);
    return 33;
}

// A length must be from 1 to 32. For 0 or 33 the driver has to stop before it writes, so the code
// file stays empty and the position stays 0, and unlike a refusal the failure adds no diagnostic.
TEST_F(AssemblerTest, AnswersThatAreNoByteCountFailWithoutADiagnostic) {
    AppendInstr(list, Instr(MnPUSH, {Reg32(RegEAX)}));
    for (HostInstructionEncoderFn encoder : {AnswerZero, AnswerTooMany}) {
        HostInstructionEncoder = encoder;
        EXPECT_FALSE(AssembleInstructionList(list));
    }
    EXPECT_TRUE(DiagnosticCodes.empty());
    EXPECT_TRUE(CodeBytes().empty());
    EXPECT_EQ(CurrentCompile.CodePosition, 0u);
}

}  // namespace
