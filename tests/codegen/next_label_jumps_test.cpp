// Jumps deleted because only labels lie between them and their label, and the
// records that keep a jump alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler_fixture.h"
#include "codegen/function_body_code.h"
#include "codegen/mnemonic_table.h"
#include "core/symbol_record.h"
#include "instr_lines.h"

using namespace asmtest;

namespace {

using Lines = std::vector<std::string>;

// Each case lists records, runs one pass over them and compares the text. A deleted jump keeps its
// place as "-", so the number of lines doesn't change and a wrong deletion shows at its exact
// position.
TEST(RemoveJumpsToNextLabel, DeletesOnlyJumpsThatLeadToTheNextLabel) {
    // The records and the text made from them refer to this symbol by address, so it has to
    // outlive the cases. Its number 1 is what lets a jump to label 1 match it.
    SymbolRecord userLabel;
    userLabel.kind = SymLabel;
    userLabel.sectionWord.word = 1;
    AsmInstruction asmLineJump = Instr(MnJMP, {LabelRef(OpLabelRef, 1)});
    // Same jump as in the first case except for this bit, which alone must keep it.
    asmLineJump.code |= AsmFromAsmLineBit;
    AsmInstruction deleted = Instr(AsmOpDeleted, {});
    struct Case {
        const char* what;
        std::vector<AsmInstruction> records;
        Lines after;
    } cases[] = {
        {"jump to the next label", {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), CompilerLabel(1)},
         {"-", "L1:"}},
        {"other labels in between",
         {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), CompilerLabel(2), CompilerLabel(1)},
         {"-", "L2:", "L1:"}},
        {"a user label by its number",
         {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), RecordOperand(AsmOpUserLabel, &userLabel)},
         {"-", "U1:"}},
        {"conditional short and near jumps",
         {Instr(MnJZ, {LabelRef(OpLabelRefShort, 1)}), Instr(MnJNZ, {LabelRef(OpLabelRefNear, 1)}),
          Instr(MnJECXZ, {LabelRef(OpLabelRef, 1)}), CompilerLabel(1)},
         {"JZ L1", "JNZ L1", "-", "L1:"}},
        {"an instruction in between",
         {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), Instr(MnPOP, {Reg32(RegEAX)}), CompilerLabel(1)},
         {"JMP L1", "POP EAX", "L1:"}},
        {"a deleted record in between",
         {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), deleted, CompilerLabel(1)},
         {"JMP L1", "-", "L1:"}},
        {"data in between", {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), Data(1, 0x90), CompilerLabel(1)},
         {"JMP L1", "DATA 1", "L1:"}},
        {"a block start in between",
         {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), RecordOperand(AsmOpBlockStart, &userLabel),
          CompilerLabel(1)},
         {"JMP L1", "BLOCK", "L1:"}},
        {"another label only", {Instr(MnJMP, {LabelRef(OpLabelRef, 2)}), CompilerLabel(1)},
         {"JMP L2", "L1:"}},
        {"an addend", {Instr(MnJMP, {LabelRef(OpLabelRef, 1, 3)}), CompilerLabel(1)},
         {"JMP L1+3", "L1:"}},
        {"a call", {Instr(MnCALL, {LabelRef(OpLabelRef, 1)}), CompilerLabel(1)},
         {"CALL L1", "L1:"}},
        {"loops", {Instr(MnLOOP, {LabelRef(OpLabelRef, 1)}), Instr(MnLOOPNZ, {LabelRef(OpLabelRef, 1)}),
                   CompilerLabel(1)},
         {"LOOP L1", "LOOPNZ L1", "L1:"}},
        {"an _asm line", {asmLineJump, CompilerLabel(1)}, {"JMP L1", "L1:"}},
        {"a code target", {Instr(MnJMP, {PositionTarget(OpCodeTarget, 1)}), CompilerLabel(1)},
         {"JMP @1", "L1:"}},
        {"the label before the jump", {CompilerLabel(1), Instr(MnJMP, {LabelRef(OpLabelRef, 1)})},
         {"L1:", "JMP L1"}},
        {"at the end of the list", {Instr(MnJMP, {LabelRef(OpLabelRef, 1)})}, {"JMP L1"}},
        // The first jump meets the second before that one is deleted.
        {"two jumps in a row",
         {Instr(MnJMP, {LabelRef(OpLabelRef, 1)}), Instr(MnJMP, {LabelRef(OpLabelRef, 1)}),
          CompilerLabel(1)},
         {"JMP L1", "-", "L1:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstrList list;
        for (const AsmInstruction& r : c.records) AppendInstr(list, r);
        // One pass goes from front to back. With JZ, JNZ and JECXZ before L1, the first two each
        // meet another jump and stay, and only JECXZ sees the label directly. A record already
        // deleted blocks the way as well, so a second pass would not remove them either.
        RemoveJumpsToNextLabel(list);
        EXPECT_EQ(codetext::Lines(list), c.after);
    }
    // An empty list has no head to start from and must come out still empty.
    InstrList empty;
    RemoveJumpsToNextLabel(empty);
    EXPECT_EQ(empty.head, nullptr);
}

// A body whose last statement returns: its jump to the exit label goes, and
// the rest of the function is as built.
TEST(RemoveJumpsToNextLabel, ReturnAtTheEndOfABodyLosesItsJump) {
    // The jump to label 9 is followed directly by that label, as when a return is the last
    // statement.
    InstrList body, code;
    AppendInstr(body, Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, 3)}));
    AppendInstr(body, Instr(MnJMP, {LabelRef(OpLabelRef, 9)}));
    AppendInstr(body, CompilerLabel(9));
    // A default frame has no locals, which gives ENTER with zeros, and marking only EAX as used
    // adds no saving or restoring of registers.
    FunctionFrame frame;
    WrapFunctionBody(frame, RegEAX, body, code);
    // The removal happens inside WrapFunctionBody, without a separate call here. The label stays
    // even though its jump is gone, and execution falls through it into LEAVE with 3 still in EAX.
    EXPECT_EQ(codetext::Lines(code), Lines({"ENTER 0x0,0", "MOV EAX,0x3", "-", "L9:", "LEAVE", "RET"}));
}

}  // namespace
