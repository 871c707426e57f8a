// The instruction sequences statements are fixed to: the shapes of if and
// the loops, the switch's compare chain, the placement of return values, the
// guards, the element loop's counter, zero fill, string stores and
// table-pointer stores.
#include <gtest/gtest.h>

#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "core/compile_state.h"
#include "instr_lines.h"
#include "statement_harness.h"
#include "tree_builders.h"

namespace {

using namespace stmttest;
using Strings = std::vector<std::string>;

// The outermost modifier stands first in the list, so the pointer goes in front of what the type
// already has.
TypeDesc PointerTo(TypeDesc type) {
    type.modifiers.insert(type.modifiers.begin(), TypeModifier(ModPointer, 0));
    return type;
}

// Generates code for hand-built trees and compares its text; nothing is run here. In the expected
// text L is a label the generator numbers or refers to by number, and U with a colon marks the
// place of a label record made by Label.
class StatementCodeTest : public StatementTest {
protected:
    void TearDown() override {
        // The flag is global and the return test changes it from case to case, so it must not
        // reach the next test.
        FunctionCodegen.CurrentFunctionKeepsValueOnStack = false;
        StatementTest::TearDown();
    }
    // The statement's code; `generated` is what GenerateStatement answered.
    Strings Code(const ExprNode& statement, uint32_t busy = 0, const ValueLocation* c1 = nullptr,
                 const ValueLocation* c2 = nullptr, bool generated = true) {
        InstrList code;
        uint32_t depth = 0, used = 0;
        // An EXPECT rather than an ASSERT, since the function has to return its lines even when
        // the answer differs.
        EXPECT_EQ(GenerateStatement(statement, code, busy, depth, used, LocalsSize(), c1, c2),
                  generated);
        return codetext::Lines(code);
    }
    // The text of a reference to label `label`.
    static std::string L(uint32_t label) { return "L" + std::to_string(label); }
    // Stands for a value whose location is handed in beside the tree; 1 selects c1 of Code. So an
    // operand can be in the flags, on the x87 stack or in a register with no instructions to bring
    // it there.
    static ExprNode Context(uint32_t which, TypeDesc type = MakeFundamentalType(KindInt)) {
        return trees::Node(ValuePlaceholder, which, std::move(type));
    }
    static ExprNode WithChild(uint32_t kind, ExprNode child) {
        std::vector<ExprNode> children;
        children.push_back(std::move(child));
        return Statement(kind, std::move(children));
    }
};

TEST_F(StatementCodeTest, IfJumpsToElseWhenFalseAndOverTheElseAfterThen) {
    Local("char c");
    Local("char a[2]");
    // The generator numbers its labels from the counter plus one, so the counter has to be read
    // before each call of Code whose text names them.
    uint32_t base = CurrentCompile.LabelCounter;
    ExprNode then = Store(Parse("a"), "");
    then.line = 40;
    // The false branch goes to base+1, the start of the else, and the then part jumps over the
    // else to base+2. Each local takes at least four bytes of the frame, so c is at EBP-4 and a at
    // EBP-8.
    EXPECT_EQ(Code(If(Parse("c"), then, Store(Parse("a"), "x"))),
              Strings({"CMP byte [EBP-4],0", "JE " + L(base + 1), "MOV byte [EBP-8],0",
                       "JMP " + L(base + 2), L(base + 1) + ":", "MOV word [EBP-8],0x78",
                       L(base + 2) + ":"}));
    base = CurrentCompile.LabelCounter;
    // Without an else one label is enough, and the then part runs into it with no JMP.
    EXPECT_EQ(Code(If(Parse("c"), then)),
              Strings({"CMP byte [EBP-4],0", "JE " + L(base + 1), "MOV byte [EBP-8],0",
                       L(base + 1) + ":"}));
}

// Cases 1, 5, 3: the compares in source order, then the default or the end.
TEST_F(StatementCodeTest, SwitchIsACompareChainInSourceOrder) {
    Local("int s");
    for (bool withDefault : {true, false}) {
        SCOPED_TRACE(withDefault);
        ExprNode node = Statement(StmtSwitch);
        node.children.push_back(Parse("s"));
        // The labels stand in another order than the table, which shows that the compares follow
        // the table and the body keeps its own order.
        node.children.push_back(Block({Label(31), Label(35), Label(33), Label(30)}));
        node.children.push_back(Label(39));
        // The first entry is the default and its value is not compared. A label of 0 there means
        // no default, and the chain then ends with a jump to the end label 39.
        node.caseTable = {{0, withDefault ? 30u : 0u}, {1, 31}, {5, 35}, {3, 33}};
        EXPECT_EQ(Code(node), Strings({"CMP dword [EBP-4],0x1", "JZ L31", "CMP dword [EBP-4],0x5",
                                       "JZ L35", "CMP dword [EBP-4],0x3", "JZ L33",
                                       withDefault ? "JMP L30" : "JMP L39", "U31:", "U35:",
                                       "U33:", "U30:", "U39:"}));
    }
}

TEST_F(StatementCodeTest, SwitchLoadsAConstantAndKeepsASelectorAcrossItsPostCode) {
    Local("char a[2]");
    ExprNode node = Statement(StmtSwitch);
    node.children.push_back(Parse("7"));
    node.children.push_back(Block({}));
    node.children.push_back(Label(39));
    node.caseTable = {{0, 0}, {7, 37}};
    // CMP cannot have a constant as its first operand, so the 7 is loaded first. EAX is passed as
    // busy, which makes ESI the next choice.
    EXPECT_EQ(Code(node, RegEAX),
              Strings({"MOV ESI,0x7", "CMP ESI,0x7", "JZ L37", "JMP L39", "U39:"}));

    // A selector whose temporary is destroyed after its value was read.
    ExprNode temporary = trees::Node(ValueTemporary, 0);
    temporary.children.push_back(Store(Parse("a"), ""));
    node.children[0] = temporary;
    // The value is pushed before the clean-up store and popped after it, so the compares use what
    // was read before the temporary was destroyed. Nothing is busy in this call, so the POP takes
    // EAX.
    EXPECT_EQ(Code(node), Strings({"PUSH dword [EBP-8]", "MOV byte [EBP-4],0", "POP EAX",
                                   "CMP EAX,0x7", "JZ L37", "JMP L39", "U39:"}));
}

TEST_F(StatementCodeTest, LoopsJumpBackToTheirTop) {
    Local("char c");
    ExprNode loop = Statement(StmtWhile);
    // The top label is the first child here, so the loop jumps back to 40 and the generator needs
    // no label of its own.
    loop.children = {Label(40), Parse("c"), Block({}), Empty(), Label(41)};
    EXPECT_EQ(Code(loop), Strings({"U40:", "CMP byte [EBP-4],0", "JE L41", "JMP L40", "U41:"}));

    uint32_t base = CurrentCompile.LabelCounter;
    ExprNode forever = Statement(StmtFor);
    // An empty condition gives no compare, only the JMP back. The top has no label in the tree, so
    // the generator makes base+1 for it, apart from label 42 behind the body.
    forever.children = {Empty(), Block({}), Label(42), Empty(), Label(43)};
    EXPECT_EQ(Code(forever), Strings({L(base + 1) + ":", "U42:", "JMP " + L(base + 1), "U43:"}));

    base = CurrentCompile.LabelCounter;
    ExprNode doLoop = Statement(StmtDoWhile);
    // The condition comes after the body, so a single JNE to the top replaces the pair of jumps a
    // while loop needs.
    doLoop.children = {Block({}), Label(44), Parse("c"), Label(45)};
    EXPECT_EQ(Code(doLoop), Strings({L(base + 1) + ":", "U44:", "CMP byte [EBP-4],0",
                                     "JNE " + L(base + 1), "U45:"}));
}

// Return values by kind and location, with and without clean-up code, in
// functions that do and do not keep the value on the stack.
TEST_F(StatementCodeTest, ReturnPlacesTheValueByItsKind) {
    Local("double d");
    Local("char c");
    Local("char a[2]");
    TypeDesc intType = MakeFundamentalType(KindInt);
    ValueLocation flags = trees::Location(LocFlags, 0, 0, 1, 0);
    // A comparison result held in the flags carries its condition in the location; CondLess is
    // what turns into SETL.
    flags.value.u32 = CondLess;
    ValueLocation top = trees::Location(LocFloatStack, 0, 0, 1, 0);
    ValueLocation esi = trees::Location(LocAddress, RegESI, 0, 1, 0);
    // With a displacement the pointer has to be computed by LEA, while the plain ESI of the line
    // above needs only a MOV.
    ValueLocation esiPlus8 = trees::Location(LocAddress, RegESI, 0, 1, 8);
    struct Case {
        const char* what;
        ExprNode value;
        const ValueLocation* context;
        bool cleanUp;
        // POP works out an ESP-based address after ESP has gone up by 4. So after PUSH 0x7, POP
        // dword [ESP] writes the slot just above the pushed value. For a double, two POPs to
        // [ESP+4] move the low and the high half up by eight bytes.
        bool keeps;  // the function keeps its value on the stack
        // Clean-up code runs after the value is computed, so the value waits on the stack: EAX is
        // pushed and popped around it, and a double is pushed in two halves, loaded from [ESP] and
        // dropped by the ADD.
        Strings code;  // before the JMP to the exit label
    } cases[] = {
        {"double", Parse("d"), nullptr, false, false, {"FLD qword [EBP-8]"}},
        {"double, clean-up", Parse("d"), nullptr, true, false,
         {"PUSH dword [EBP-4]", "PUSH dword [EBP-8]", "MOV byte [EBP-16],0", "FLD qword [ESP]",
          "ADD ESP,0x8"}},
        {"double kept", Parse("d"), nullptr, false, true,
         {"PUSH dword [EBP-4]", "PUSH dword [EBP-8]", "POP dword [ESP+4]", "POP dword [ESP+4]"}},
        {"int constant", Parse("7"), nullptr, false, false, {"MOV EAX,0x7"}},
        {"int constant kept", Parse("7"), nullptr, false, true, {"PUSH 0x7", "POP dword [ESP]"}},
        {"char", Parse("c"), nullptr, false, false, {"MOV AL,byte [EBP-12]"}},
        {"char, clean-up", Parse("c"), nullptr, true, false,
         {"MOV AL,byte [EBP-12]", "PUSH EAX", "MOV byte [EBP-16],0", "POP EAX"}},
        {"comparison, clean-up", Context(1, MakeFundamentalType(KindBool)), &flags, true, false,
         {"SETL AL", "PUSH EAX", "MOV byte [EBP-16],0", "POP EAX"}},
        {"float on the x87 stack kept", Context(1, MakeFundamentalType(KindFloat)), &top, false,
         true, {"PUSH EAX", "FSTP dword [ESP]", "POP dword [ESP]"}},
        {"pointer in a register", Context(1, PointerTo(intType)), &esi, false, false,
         {"MOV EAX,ESI"}},
        {"pointer to compute", Context(1, PointerTo(intType)), &esiPlus8, false, false,
         {"LEA EAX,[ESI+8]"}},
        {"void", Empty(), nullptr, true, false, {"MOV byte [EBP-16],0"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        FunctionCodegen.CurrentFunctionKeepsValueOnStack = c.keeps;
        std::vector<ExprNode> cleanUp;
        // The clean-up shows up as MOV byte [EBP-16],0, which makes its place in the sequence
        // visible.
        if (c.cleanUp) cleanUp.push_back(Store(Parse("a"), ""));
        Strings code = Code(Return(c.value, 77, std::move(cleanUp)), 0, c.context);
        // A return does not leave the function itself; it ends with a jump to the exit label
        // passed in, here 77.
        c.code.push_back("JMP L77");
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(StatementCodeTest, GuardsTestTheirBitInTheGuardArea) {
    Local("char a[2]");
    ExprNode once = Statement(StmtStaticGuard);
    // 13 / 8 = 1 selects the byte and 13 % 8 = 5 the bit; 1 << 5 is 0x20, which the text prints as
    // 32.
    once.value.u32 = 13;  // byte 1, mask 0x20
    EXPECT_EQ(Code(once), Strings({"OR byte [T8+1],32"}));
    once.children.push_back(Store(Parse("a"), ""));
    uint32_t base = CurrentCompile.LabelCounter;
    // The bit is set only after the guarded statement has run, and a bit already set skips both.
    EXPECT_EQ(Code(once), Strings({"TEST byte [T8+1],32", "JNZ " + L(base + 1), "MOV byte [EBP-4],0",
                                   "OR byte [T8+1],32", L(base + 1) + ":"}));

    ExprNode guard = Statement(StmtDestructorGuard);
    // Bit 2 lies in byte 0 with mask 4. Unlike the static guard, this one runs its statement when
    // the bit is set and leaves the bit alone; without a statement there is nothing to test, so no
    // code appears.
    guard.value.u32 = 2;
    EXPECT_EQ(Code(guard), Strings());
    guard.children.push_back(Store(Parse("a"), ""));
    base = CurrentCompile.LabelCounter;
    InstrList code;
    uint32_t depth, used;
    ASSERT_TRUE(GenerateStatement(guard, code, 0, depth, used, 0, nullptr, nullptr));
    EXPECT_EQ(codetext::Lines(code), Strings({"TEST byte [T8],4", "JZ " + L(base + 1),
                                              "MOV byte [EBP-4],0", L(base + 1) + ":"}));
    EXPECT_EQ(code.head->next->operands[0].kind, OpLabelRef) << "the assembler picks the size";

    ExprNode complete = Statement(StmtVirtualBaseBlock);
    complete.children.push_back(Store(Parse("a"), ""));
    base = CurrentCompile.LabelCounter;
    // In an EBP frame [EBP+4] is the return address, so the byte tested is in the first argument
    // slot. Zero skips the block.
    EXPECT_EQ(Code(complete), Strings({"CMP byte [EBP+8],0", "JE " + L(base + 1),
                                       "MOV byte [EBP-4],0", L(base + 1) + ":"}));
}

// Three elements of 12 bytes: the counter starts at 36 and counts down.
TEST_F(StatementCodeTest, ElementLoopCountsDownOneRegister) {
    Declare("struct T { char v[12]; };");
    Local("T* p");
    ExprNode loop = Statement(StmtElementLoop);
    loop.children.push_back(Parse("p"));
    loop.children.push_back(Empty());
    loop.children.push_back(trees::Node(ValueConstant, 3, MakeFundamentalType(KindUnsignedInt)));
    loop.children.push_back(Store(Context(1), "ab"));
    uint32_t base = CurrentCompile.LabelCounter;
    // The counter is also the byte offset, one element too high, hence the -12. ESI takes 36, 24
    // and 12, which reaches the elements at 24, 12 and 0, the last one first. SUB sets the zero
    // flag itself, so no CMP is needed before the JNZ.
    EXPECT_EQ(Code(loop), Strings({"MOV EAX,dword [EBP-4]", "MOV ESI,0x24", L(base + 1) + ":",
                                   "MOV word [EAX+ESI*1-12],0x6261",
                                   "MOV byte [EAX+ESI*1-10],0", "SUB ESI,0xC",
                                   "JNZ " + L(base + 1)}));
}

TEST_F(StatementCodeTest, ZeroFillChoosesTheShorterForm) {
    ValueLocation object = trees::Location(LocAddress, RegEBP, 0, 1, -16);
    ValueLocation pointer = trees::Location(LocRegister, RegESI, 0, 1, 0);
    struct Case {
        const char* what;
        const ValueLocation* location;
        // bits counts the leading bits to keep and end is the byte offset where filling stops. For
        // 9 and 43, byte 1 keeps one bit (mask 1), and bytes 2 to 42 are 41 bytes: ten dwords and
        // one byte. Registers in busy are saved around the string instruction.
        uint32_t bits, end, busy;
        Strings code;
        uint32_t prefixAt;  // the record with the repeat prefix, 0 for none
    } cases[] = {
        {"three bits kept, end at 7", &object, 3, 7, 0,
         {"AND byte [EBP-16],7", "MOV dword [EBP-15],0x0", "MOV word [EBP-11],0x0"}, 0},
        {"only the partial byte", &object, 13, 2, 0, {"AND byte [EBP-15],31"}, 0},
        {"forty bytes from a register", &pointer, 0, 40, RegEAX,
         {"PUSH EAX", "MOV EDI,ESI", "XOR EAX,EAX", "MOV ECX,0xA", "STOSD", "POP EAX"}, 5},
        {"the rest of 43 bytes after 9 bits", &pointer, 9, 43, 0,
         {"LEA EDI,[ESI+2]", "AND byte [EDI-1],1", "XOR EAX,EAX", "MOV ECX,0xA", "STOSD", "STOSB"},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExprNode fill = WithChild(StmtZeroFill, Context(1, PointerTo(MakeFundamentalType(KindChar))));
        fill.count.word = c.bits;
        fill.value.u32 = c.end;
        InstrList code;
        uint32_t depth, used;
        ASSERT_TRUE(GenerateStatement(fill, code, c.busy, depth, used, 0, c.location, nullptr));
        EXPECT_EQ(codetext::Lines(code), c.code);
        // Counting starts at 1 so that a prefixAt of 0 matches no record. The prefix is kept in
        // the code bits outside AsmOpcodeMask and is not part of the text, so it is checked
        // separately.
        uint32_t n = 1;
        for (const AsmInstruction* r = code.head; r; r = r->next, ++n)
            EXPECT_EQ((r->code & ~AsmOpcodeMask) == AsmRepPrefix, n == c.prefixAt) << n;
    }
}

TEST_F(StatementCodeTest, StringLiteralsAreStoredWordByWordWithTheirNul) {
    Local("char s[12]");
    struct Case {
        const char* bytes;
        // The length includes the NUL, and little-endian order puts the first character lowest:
        // "abc" is four bytes, so one dword 0x00636261. "ab" is three, a word and a byte. Array
        // bytes behind the NUL are not written.
        Strings code;
    } cases[] = {
        {"", {"MOV byte [EBP-12],0"}},
        {"a", {"MOV word [EBP-12],0x61"}},
        {"ab", {"MOV word [EBP-12],0x6261", "MOV byte [EBP-10],0"}},
        {"abc", {"MOV dword [EBP-12],0x636261"}},
        {"abcd", {"MOV dword [EBP-12],0x64636261", "MOV byte [EBP-8],0"}},
        {"abcdefg", {"MOV dword [EBP-12],0x64636261", "MOV dword [EBP-8],0x676665"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Code(Store(Parse("s"), c.bytes)), c.code);
    }
}

TEST_F(StatementCodeTest, TablePointersAreStoredAsTableAddresses) {
    Local("int object[2]");
    ExprNode functions = WithChild(StmtStoreVtablePointer, Parse("object"));
    functions.value.u32 = 3;
    // The value counts four-byte table entries: 3 * 4 = 0xC from the start of area T7.
    EXPECT_EQ(Code(functions), Strings({"MOV dword [EBP-8],0xC+T7"}));
    ExprNode bases = WithChild(StmtStoreVbaseTablePointer, Parse("object"));
    bases.value.u32 = 2;
    // The count is a byte offset into the object, which moves the store from EBP-8 to EBP-4, while
    // the value 2 gives 2 * 4 = 8 in area T9.
    bases.count.word = 4;
    EXPECT_EQ(Code(bases), Strings({"MOV dword [EBP-4],0x8+T9"}));
}

TEST_F(StatementCodeTest, KindsWithoutCodeGenerateNothing) {
    ValueLocation top = trees::Location(LocFloatStack, 0, 0, 1, 0);
    // An unused result on the x87 stack still has to be popped, or the stack's eight registers
    // would fill up.
    EXPECT_EQ(Code(Context(1, MakeFundamentalType(KindDouble)), 0, &top), Strings({"FSTP ST0"}));
    for (uint32_t kind : {0u, 13u, 22u, 99u}) EXPECT_EQ(Code(Statement(kind)), Strings()) << kind;
    // An _asm line counts as generated even when the host's parser gives nothing.
    EXPECT_EQ(Code(Statement(StmtInlineAsm)), Strings());
}

}  // namespace
