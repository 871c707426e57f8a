/*
 * Checks the singly linked instruction list and the mnemonic table that the code generators build
 * on. The list tests append records, move them between lists and clear them, watching that head
 * and tail stay consistent, since both must be null in an empty list. Others check that flag bits
 * in a record's code do not disturb its opcode. The table tests go from opcode to text and back,
 * including values outside the table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "codegen/instr_list.h"
#include "codegen/mnemonic_table.h"

namespace {

AsmInstruction Template(uint32_t code) {
    AsmInstruction r{};
    r.code = code;
    return r;
}

TEST(InstrList, AppendCopiesTheTemplate) {
    InstrList list;
    AsmInstruction t = Template(MnMOV);
    t.next = &t;  // the link of the template is ignored
    AppendInstr(list, t);
    EXPECT_EQ(list.head, list.tail);
    EXPECT_EQ(list.head->next, nullptr);
    // Changing the template after the append must not reach the stored record, so one template can
    // serve for several appends.
    t.code = MnPUSH;
    AppendInstr(list, t);
    EXPECT_EQ(list.head->code, MnMOV);
    EXPECT_EQ(list.tail->code, MnPUSH);
    EXPECT_EQ(list.head->next, list.tail);
    ClearInstrList(list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    ClearInstrList(list);  // an empty list stays empty
    EXPECT_EQ(list.head, nullptr);
}

TEST(InstrList, SpliceMovesEveryRecord) {
    InstrList a, b, empty;
    AppendInstr(a, Template(1));
    AppendInstr(b, Template(2));
    AppendInstr(b, Template(3));
    AsmInstruction* tail = a.tail;
    // Splicing an empty list must leave the tail alone; taking over its null tail would lose the
    // end of `a`.
    SpliceInstrList(a, empty);
    EXPECT_EQ(a.tail, tail);
    SpliceInstrList(a, b);
    EXPECT_EQ(b.head, nullptr);
    EXPECT_EQ(b.tail, nullptr);
    EXPECT_EQ(a.head->next->code, 2u);
    EXPECT_EQ(a.tail->code, 3u);
    // An empty target has no tail to link behind, so it has to take over the head as well.
    SpliceInstrList(empty, a);
    EXPECT_EQ(empty.head->code, 1u);
    EXPECT_EQ(a.head, nullptr);
}

TEST(InstrList, FindPredecessor) {
    InstrList list;
    AppendInstr(list, Template(1));
    AppendInstr(list, Template(2));
    AsmInstruction stranger = Template(3);
    // Null has two meanings here: the record is the head, or, as with `stranger` below, it is not
    // in the list at all.
    EXPECT_EQ(FindInstrPredecessor(list, list.head), nullptr);
    EXPECT_EQ(FindInstrPredecessor(list, list.tail), list.head);
    EXPECT_EQ(FindInstrPredecessor(list, &stranger), nullptr);
}

TEST(InstrList, DataBytesShareTheOperandArea) {
    static_assert(sizeof(AsmDataBytes) <= sizeof(AsmOperand) * 3, "data fits the operands");
    AsmInstruction r = Template(AsmOpData);
    r.data.count = 32;
    EXPECT_EQ(InstrOpcode(r), AsmOpData);
    // The prefix and origin flags share the `code` word with the opcode, so comparing `code`
    // directly would fail once one is set.
    r.code |= AsmRepPrefix | AsmFromAsmLineBit;
    EXPECT_EQ(InstrOpcode(r), AsmOpData);
}

TEST(MnemonicTable, HoldsItsTellingRows) {
    const struct {
        uint32_t opcode;
        const char* text;
    } rows[] = {{1, "WAIT"},     {19, "CALL"},   {58, "CMP"},   {73, "ENTER"}, {117, "FLD"},
                {144, "FSTP"},   {190, "JE"},    {208, "JNZ"},  {214, "JZ"},   {215, "JMP"},
                {224, "LEA"},    {225, "LEAVE"}, {244, "MOV"},  {264, "POP"},  {273, "PUSH"},
                {285, "RET"},    {343, "STOSD"}, {345, "SUB"},  {350, "TEST"}, {351, "UC2"},
                {360, "XOR"},    {361, "ADDPD"}, {533, "XORPS"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(MnemonicText(row.opcode), row.text);
        // JE and JZ name the same condition but keep separate rows, 190 and 214, so each text
        // leads back to its own opcode.
        EXPECT_EQ(FindMnemonicOpcode(row.text), row.opcode);
    }
    // The names the expression generators use.
    const struct {
        uint32_t opcode;
        const char* text;
    } named[] = {{MnAND, "AND"},     {MnOR, "OR"},       {MnSAR, "SAR"},     {MnSHL, "SHL"},
                 {MnSHR, "SHR"},     {MnPUSHFD, "PUSHFD"}, {MnPOPFD, "POPFD"}, {MnJA, "JA"},
                 {MnJAE, "JAE"},     {MnJB, "JB"},       {MnJBE, "JBE"},     {MnJG, "JG"},
                 {MnJGE, "JGE"},     {MnJL, "JL"},       {MnJLE, "JLE"},     {MnJNE, "JNE"},
                 {MnSETA, "SETA"},   {MnSETAE, "SETAE"}, {MnSETB, "SETB"},   {MnSETBE, "SETBE"},
                 {MnSETE, "SETE"},   {MnSETG, "SETG"},   {MnSETGE, "SETGE"}, {MnSETL, "SETL"},
                 {MnSETLE, "SETLE"}, {MnSETNE, "SETNE"}};
    for (const auto& row : named) EXPECT_STREQ(MnemonicText(row.opcode), row.text);
    EXPECT_EQ(MnemonicText(0), nullptr);
    EXPECT_EQ(MnemonicText(534), nullptr);
    // An unknown name yields 0, which is free for this because opcode 0 has no text.
    EXPECT_EQ(FindMnemonicOpcode("UD2"), 0u);
    // If two rows shared a text, the lookup could return only one of their numbers, and the other
    // row would fail here.
    for (uint32_t n = 1; n <= MnemonicCount; ++n)
        EXPECT_EQ(FindMnemonicOpcode(MnemonicText(n)), n) << "duplicate " << MnemonicText(n);
}

}  // namespace
