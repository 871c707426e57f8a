// The frame every expression shares: the end step in the jump modes, the
// operand protocol under register pressure, and compound nodes that run out
// of registers.
#include <gtest/gtest.h>

#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "core/symbol_record.h"
#include "expression_harness.h"
#include "tree_builders.h"
#include "instr_lines.h"

namespace {

using codegentest::CodegenTest;
using codegentest::RunOutcome;
using Strings = std::vector<std::string>;

using trees::Node;
using trees::Pair;

// The code of `tree` generated in `mode` to label 7, with `post` as the
// post-code list it receives.
Strings JumpCode(const ExprNode& tree, EvalMode mode, InstrList* post = nullptr,
                 const ValueLocation* context1 = nullptr) {
    InstrList code, fresh;
    ValueLocation where;
    uint32_t depth, registers, used, offset = 0;
    EXPECT_TRUE(GenerateExpression(tree, code, where, RegEBX, depth, registers, used, offset, mode,
                                   7, post ? *post : fresh, context1, nullptr));
    return codetext::Lines(code);
}

ValueLocation Flags(uint32_t code) {
    ValueLocation where;
    where.kind = LocFlags;
    where.value.u32 = code;
    return where;
}

TEST(EndStep, DecidesConstantConditionsByTheirFirstByte) {
    const struct {
        uint64_t value;
        EvalMode mode;
        Strings code;
    } rows[] = {
        {1, EvalJumpIfTrue, {"JMP L7"}},   {0, EvalJumpIfTrue, {}},
        {1, EvalJumpIfFalse, {}},          {0, EvalJumpIfFalse, {"JMP L7"}},
        {0x100, EvalJumpIfTrue, {}},       {0x100, EvalJumpIfFalse, {"JMP L7"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(JumpCode(Node(ValueConstant, row.value), row.mode), row.code) << row.value;
}

TEST(EndStep, TestsRegistersAndMemoryAndJumpsByTheTable) {
    ExprNode self = Node(ValueNamed, 0);
    EXPECT_EQ(JumpCode(self, EvalJumpIfFalse), (Strings{"OR BL,BL", "JE L7"}));
    EXPECT_EQ(JumpCode(self, EvalJumpIfTrue), (Strings{"OR BL,BL", "JNE L7"}));
    SymbolRecord local;
    local.kind = SymVariable;
    local.address = -8;
    SymbolRecord block;
    block.kind = SymBlock;
    local.parent = &block;
    ExprNode named = Node(ValueNamed, 0);
    named.value.symbol = &local;
    EXPECT_EQ(JumpCode(named, EvalJumpIfTrue), (Strings{"CMP byte [EBP-8],0", "JNE L7"}));
    const char* const table[][2] = {{"JA", "JBE"}, {"JB", "JAE"}, {"JAE", "JB"}, {"JBE", "JA"},
                                    {"JG", "JLE"}, {"JL", "JGE"}, {"JGE", "JL"}, {"JLE", "JG"},
                                    {"JE", "JNE"}, {"JNE", "JE"}};
    for (uint32_t code = 0; code < ConditionCodeCount; ++code) {
        ValueLocation flags = Flags(code);
        ExprNode placeholder = Node(ValuePlaceholder, 1);
        EXPECT_EQ(JumpCode(placeholder, EvalJumpIfTrue, nullptr, &flags),
                  Strings{std::string(table[code][0]) + " L7"});
        EXPECT_EQ(JumpCode(placeholder, EvalJumpIfFalse, nullptr, &flags),
                  Strings{std::string(table[code][1]) + " L7"});
    }
}

TEST(EndStep, PostCodeRunsBeforeTheJumpKeepingTheFlags) {
    ValueLocation flags = Flags(CondLess);
    InstrList post;
    Emit(post, MnMOV, 0, 0, {RegOperand(OpReg32, RegECX), ImmOperand(OpImm32, 1)});
    EXPECT_EQ(JumpCode(Node(ValuePlaceholder, 1), EvalJumpIfTrue, &post, &flags),
              (Strings{"PUSHFD", "MOV ECX,0x1", "POPFD", "JL L7"}));
    EXPECT_EQ(post.head, nullptr);
    // A decided jump has no flags to keep.
    Emit(post, MnMOV, 0, 0, {RegOperand(OpReg32, RegECX), ImmOperand(OpImm32, 1)});
    EXPECT_EQ(JumpCode(Node(ValueConstant, 1), EvalJumpIfTrue, &post),
              (Strings{"MOV ECX,0x1", "JMP L7"}));
    // In mode 1 the post-code stays with the caller.
    Emit(post, MnMOV, 0, 0, {RegOperand(OpReg32, RegECX), ImmOperand(OpImm32, 1)});
    EXPECT_EQ(JumpCode(Node(ValueConstant, 1), EvalValue, &post), Strings{});
    EXPECT_NE(post.head, nullptr);
}

TEST(EndStep, CompoundAssignmentsOfTheMultiplicativeKindBecomeAssignments) {
    // a *= b is generated as a = a * b: the assignment family receives it.
    ExprNode node = Pair(ValueOperator, Node(ValueConstant, 2), Node(ValueConstant, 3));
    node.value.u32 = 49;
    InstrList code, post;
    ValueLocation where;
    uint32_t depth, registers, used, offset = 0;
    EXPECT_FALSE(GenerateExpression(node, code, where, 0, depth, registers, used, offset, EvalValue,
                                    0, post, nullptr, nullptr));
}

class FrameRun : public CodegenTest {};

TEST_F(FrameRun, JumpsAreTakenByTheValuesFirstByte) {
    SymbolRecord& a = Local("int a", 0);
    const struct {
        int32_t value;
        bool whenTrue, whenFalse;
    } rows[] = {{0, false, true}, {1, true, false}, {0x100, false, true}, {-1, true, false}};
    ExprNode tree = Node(ValueNamed, 0);
    tree.value.symbol = &a;
    for (const auto& row : rows) {
        SetValue(a, row.value);
        RunOutcome taken = RunJump(tree, EvalJumpIfTrue);
        ASSERT_TRUE(taken.ran);
        EXPECT_EQ(taken.run.eax, row.whenTrue ? 1u : 0u) << row.value;
        EXPECT_EQ(RunJump(tree, EvalJumpIfFalse).run.eax, row.whenFalse ? 1u : 0u) << row.value;
    }
    // A comma jumps on its right operand, once in the operand and once more
    // on the unchanged flags.
    Local("int b", 0);
    ExprNode comma = Parse("b, a");
    SetValue(a, 1);
    RunOutcome r = RunJump(comma, EvalJumpIfTrue);
    EXPECT_EQ(r.run.eax, 1u);
    EXPECT_EQ(r.code, (Strings{"CMP byte [EBP-4],0",
                               "JNE L" + std::to_string(CurrentCompile.LabelCounter - 1),
                               "JNE L" + std::to_string(CurrentCompile.LabelCounter - 1)}));
    SetValue(a, 0);
    EXPECT_EQ(RunJump(comma, EvalJumpIfTrue).run.eax, 0u);
    EXPECT_EQ(RunJump(Node(ValueConstant, 1), EvalJumpIfTrue).run.eax, 1u);
    EXPECT_EQ(RunJump(Node(ValueConstant, 1), EvalJumpIfFalse).run.eax, 0u);
}

// p1 [p2 + p3]: a member selection whose object is reached through the slot
// p1 and whose member offset is itself a selection through the slots p2 and
// p3, so that the member needs two registers while the object holds one.
class PressureRun : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        Declare("int arr[6] = {10, 20, 30, 40, 50, 60};");
        p1 = &Parameter("int p1", 0);
        p2 = &Parameter("int p2", 4);
        p3 = &Parameter("int p3", 8);
        RunTree(Node(ValueConstant, 0));
        SetValue(*p1, AddressOf(Global("arr")));
    }
    static ExprNode Slot(int32_t offset) { return Node(ValueArgumentObject, uint32_t(offset)); }
    ExprNode Tree() const {
        return Pair(ValueMemberSelection, Slot(8), Pair(ValueMemberSelection, Slot(12), Slot(16)));
    }
    SymbolRecord *p1, *p2, *p3;
};

TEST_F(PressureRun, FreeRegistersNeedNoSpill) {
    RunOutcome r = RunTree(Tree());
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Int(), 40);
    for (const std::string& line : r.code) EXPECT_EQ(line.find("PUSH"), std::string::npos);
}

TEST_F(PressureRun, TwoFreeRegistersSpillTheObjectAndFoldTheMember) {
    RunOutcome r = RunTree(Tree(), RegEBX | RegEDX | RegESI | RegEDI);
    ASSERT_TRUE(r.generated);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Int(), 40);
    EXPECT_EQ(r.code, (Strings{"MOV EAX,dword [EBP+8]", "PUSH EAX", "MOV EAX,dword [EBP+12]",
                               "MOV ECX,dword [EBP+16]", "LEA EAX,[EAX+ECX*1]", "POP ECX"}));
    EXPECT_EQ(r.where.base, RegECX);
    EXPECT_EQ(r.where.index, RegEAX);
    SetValue(*p2, 12);
    SetValue(*p3, 8);
    EXPECT_EQ(RunTree(Tree(), RegEBX | RegEDX | RegESI | RegEDI).Int(), 60);
}

TEST_F(PressureRun, OneFreeRegisterFailsCleanly) {
    RunOutcome r = RunTree(Tree(), 0xFF & ~RegEAX);
    EXPECT_FALSE(r.generated);
}

// A compound node whose statement needs a register: the target [r1 + r2]
// is folded into one register to make room; with nothing to fold the whole
// expression fails without leaving a word on the stack.
TEST_F(PressureRun, CompoundStatementsGetRoomByFoldingTheTarget) {
    ExprNode target = Pair(ValueMemberSelection, Slot(8), Slot(12));
    ExprNode compound = Pair(ValueMemberwiseCopy, target, Node(ValueConstant, 5));
    ExprNode statement = Slot(16);
    statement.kind = 9;
    compound.children.push_back(statement);
    RunOutcome r = RunTree(compound, RegEBX | RegEDX | RegESI | RegEDI);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Int(), 20);
    EXPECT_EQ(r.code, (Strings{"MOV EAX,dword [EBP+8]", "MOV ECX,dword [EBP+12]",
                               "LEA EAX,[EAX+ECX*1]", "MOV ECX,dword [EBP+16]"}));

    ExprNode single = Pair(ValueMemberwiseCopy, Slot(8), Slot(12));
    single.children.push_back(statement);
    RunOutcome failed = RunTree(single, RegEBX | RegEDX | RegESI | RegEDI);
    EXPECT_FALSE(failed.generated);
    ExprNode roomy = Pair(ValueMemberwiseCopy, Slot(8), Slot(12));
    roomy.children.push_back(statement);
    RunOutcome fits = RunTree(roomy, RegEBX | RegEDX | RegEDI);
    ASSERT_TRUE(fits.ran);
    EXPECT_EQ(fits.Int(), 10);
}

}  // namespace
