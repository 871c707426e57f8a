// Functions mixing statements and _asm lines, the lines parsed by the host's
// assembler parser, run on the emulator: arithmetic on locals and parameters,
// loops and jumps between _asm and statement labels, calls, members through
// `this` and of local objects, string and x87 instructions, data definitions;
// and the lines refused, with their diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "codegen/assembler.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "host/asm_line_parser.h"
#include "parser/statements/statement_services.h"
#include "statement_harness.h"

namespace {

using namespace stmttest;

class AsmRunTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        HostAsmParser = HostParseAsmLine;
    }
    void TearDown() override {
        HostAsmParser = nullptr;
        StatementTest::TearDown();
    }

    // Appends a kind-21 node holding `line` at the next source line.
    void Asm(const std::string& line) {
        ExprNode node = Statement(StmtInlineAsm);
        node.value.symbol = BlockScope();
        node.text = line;
        node.line = nextLine_++;
        body_.push_back(std::move(node));
    }
    // A goto label named `name`, as an _asm block line starting with it makes
    // one: the node, with its label number in `number`.
    ExprNode NamedLabelNode(const char* name, uint32_t& number) {
        std::vector<ExprNode> made;
        number = FreshLabel();
        SymbolRecord* record =
            CreateLabelSymbol(made, events_, BlockScope(), name, number, 1, int32_t(nextLine_));
        labels_.push_back(record);
        return std::move(made.back());
    }
    // Appends such a label.
    uint32_t NamedLabel(const char* name) {
        uint32_t number = 0;
        body_.push_back(NamedLabelNode(name, number));
        return number;
    }
    // Appends the nodes the statement parser makes of an _asm statement in `source`.
    void AsmStatement(const std::string& source) {
        Feed(source);
        size_t first = body_.size();
        ASSERT_EQ(ParseAsmStatement(BlockScope(), error, body_, events_), ParseParsed) << source;
        for (size_t i = first; i < body_.size(); ++i)
            if (body_[i].kind == StmtLabel) labels_.push_back(body_[i].count.record);
    }
    void Add(ExprNode statement) { body_.push_back(std::move(statement)); }
    // return value; followed by the exit label.
    void ReturnValue(const std::string& value) {
        uint32_t exit = FreshLabel();
        Add(Return(Parse(value), exit));
        Add(Label(exit));
    }
    FunctionRun Run(std::vector<Argument> arguments = {}, const BodyShape& shape = BodyShape()) {
        Preprocessor.fileNames = {"unit.cpp"};  // file 1 of the reported positions
        // The labels are placed anew by this run; the code of earlier runs is
        // not run again, so its references to them are dropped.
        for (SymbolRecord* label : labels_) {
            label->address = -1;
            uint32_t target = uint32_t(reinterpret_cast<uintptr_t>(label)) + SymbolTargetBias;
            RelocationRecords.erase(std::remove_if(RelocationRecords.begin(), RelocationRecords.end(),
                                                   [&](const RelocationRecord& r) {
                                                       return r.target == target;
                                                   }),
                                    RelocationRecords.end());
        }
        return RunBody(body_, shape, std::move(arguments));
    }
    static std::string Listing(const FunctionRun& run) {
        std::string out;
        for (const std::string& line : run.code) out += line + "\n";
        return out;
    }
    // The line number the next Asm line gets.
    uint32_t NextLine() const { return nextLine_; }

    std::vector<ExprNode> body_;

private:
    ScopeEventList events_;
    std::vector<SymbolRecord*> labels_;
    uint32_t nextLine_ = 10;
};

TEST_F(AsmRunTest, ArithmeticOnParametersAndLocalsFeedsTheReturnExpression) {
    Parameter("int a", 0);
    Parameter("int b", 0);
    Local("int r");
    Asm("mov eax , a ");
    Asm("imul eax , b ");
    Asm("add eax , 3 ");
    Asm("sub eax , b ");
    Asm("mov r , eax ");
    ReturnValue("r * 2 + a");
    const int32_t cases[][2] = {{2, 5}, {-3, 4}, {0, 0}, {100000, 3}, {7, -7}};
    for (const auto& c : cases) {
        FunctionRun run = Run({uint32_t(c[0]), uint32_t(c[1])});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(int32_t(run.run.eax), (c[0] * c[1] + 3 - c[1]) * 2 + c[0]) << c[0] << "," << c[1];
        ExpectCallerStateKept(run, 8);
    }
}

// ECX pushed and popped by the lines: an _asm line makes the prologue save nothing.
TEST_F(AsmRunTest, LoopCountsDownToALabelAndJecxzSkipsItForward) {
    Parameter("int n", 0);
    Local("int r");
    Asm("push ecx ");
    Asm("xor eax , eax ");
    Asm("mov ecx , n ");
    Asm("jecxz done ");
    NamedLabel("top");
    Asm("add eax , ecx ");
    Asm("loop top ");
    NamedLabel("done");
    Asm("pop ecx ");
    Asm("mov r , eax ");
    ReturnValue("r");
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {10, 55}, {100, 5050}};
    for (const auto& c : cases) {
        FunctionRun run = Run({c[0]});
        ASSERT_TRUE(run.ran) << c[0] << " " << int(run.run.outcome) << "\n" << Listing(run);
        EXPECT_EQ(run.run.eax, c[1]) << c[0];
        ExpectCallerStateKept(run, 4);
    }
}

// _asm jumps to a label a statement defines the other way round, forward
// short and near, and a goto statement reaches a label of an _asm line.
TEST_F(AsmRunTest, JumpsGoBothWaysBetweenAsmLinesAndStatements) {
    Parameter("int n", 0);
    Local("int r");
    Asm("mov eax , 1 ");
    Asm("cmp n , 0 ");
    Asm("je other ");
    Asm("mov eax , 2 ");
    Asm("jmp short finish ");
    NamedLabel("other");
    Asm("mov eax , 3 ");
    uint32_t finish = 0;
    ExprNode finishLabel = NamedLabelNode("finish", finish);
    Add(Jump(finish));  // a goto to the label the earlier _asm line jumps to
    Asm("mov eax , 99 ");
    Add(std::move(finishLabel));
    Asm("mov r , eax ");
    // if (r > 2) return r + 10; return r;
    uint32_t exit = FreshLabel();
    Add(If(Parse("r > 2"), Return(Parse("r + 10"), exit)));
    Add(Return(Parse("r"), exit));
    Add(Label(exit));
    FunctionRun zero = Run({0});
    ASSERT_TRUE(zero.ran) << int(zero.run.outcome) << "\n" << Listing(zero);
    EXPECT_EQ(zero.run.eax, 13u);
    FunctionRun one = Run({1});
    ASSERT_TRUE(one.ran);
    EXPECT_EQ(one.run.eax, 2u);
    ExpectCallerStateKept(one, 4);
}

TEST_F(AsmRunTest, AsmStatementsParsedFromSourceRunWithTheirLabels) {
    Parameter("int n", 0);
    Local("int r");
    AsmStatement("_asm {\n"
                 "  push ecx\n"
                 "  xor eax, eax\n"
                 "  mov ecx, n\n"
                 "  jecxz done\n"
                 "top: add eax, ecx\n"
                 "  loop top\n"
                 "done: pop ecx\n"
                 "  mov r, eax\n"
                 "}\n");
    AsmStatement("_asm add r, 1\n");
    ReturnValue("r * 3");
    const uint32_t cases[][2] = {{0, 3}, {1, 6}, {4, 33}};
    for (const auto& c : cases) {
        FunctionRun run = Run({c[0]});
        ASSERT_TRUE(run.ran) << c[0];
        EXPECT_EQ(run.run.eax, c[1]) << c[0];
        ExpectCallerStateKept(run, 4);
    }
    EXPECT_TRUE(units::Delivery.empty());
}

TEST_F(AsmRunTest, LineRefusedInSourceIsReportedAtItsSourceLine) {
    Local("int r");
    AsmStatement("_asm {\n"
                 "  mov r, 4\n"
                 "  add r, bogus\n"
                 "  add r, 1\n"
                 "}\n");
    ReturnValue("r");
    FunctionRun run = Run();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.run.eax, 5u);
    EXPECT_EQ(units::Reports(),
              std::vector<std::string>({"3:-1 199: 汇编错误:未定义的名字 'bogus'。"}));
}

TEST_F(AsmRunTest, CallsAPlacedFunctionAndUsesItsResult) {
    Declare("int twice(int);");
    Parameter("int a", 0);
    Local("int r");
    // twice: MOV EAX,[ESP+4]; ADD EAX,EAX; RET
    SymbolRecord& twice = Global("twice");
    InstrList callee;
    AsmOperand eax = RegOperand(OpReg32, RegEAX);
    Emit(callee, MnMOV, 0, 0, {eax, FrameOperand(OpMem32, RegESP, 4)});
    Emit(callee, MnADD, 0, 0, {eax, eax});
    Emit(callee, MnRET, 0, 0);
    twice.address = int32_t(CurrentCompile.CodePosition);
    ASSERT_TRUE(AssembleInstructionList(callee));
    Asm("push a ");
    Asm("call twice ");
    Asm("add esp , 4 ");
    Asm("mov r , eax ");
    ReturnValue("r + 1");
    for (int32_t a : {0, 21, -5}) {
        FunctionRun run = Run({uint32_t(a)});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(int32_t(run.run.eax), 2 * a + 1) << a;
        ExpectCallerStateKept(run, 4);
    }
}

// In a member function a member alone is [EBX+offset], counted along the base
// path: x of QB lies at 12 in QD, z at 16.
TEST_F(AsmRunTest, MembersThroughThisAlongTheBasePath) {
    Declare("struct QA { int a0; int a1; }; struct QB { int b0; int x; };"
            "struct QD : QA, QB { int z; int get(); }; QD qd;");
    EnterMemberFunction("QD", "qd");
    Asm("push ebx ");
    Asm("mov ebx , offset qd ");
    Asm("mov x , 77 ");
    Asm("mov eax , x ");
    Asm("add eax , a1 ");
    Asm("mov z , eax ");
    Asm("mov byte ptr b0 , 5 ");
    Asm("pop ebx ");
    ReturnValue("0");
    FunctionRun run = Run();
    ASSERT_TRUE(run.ran);
    const SymbolRecord& qd = Global("qd");
    EXPECT_EQ(VariableWord(qd, 12), 77u);
    EXPECT_EQ(VariableWord(qd, 16), 77u);
    EXPECT_EQ(VariableWord(qd, 8), 5u);
    EXPECT_EQ(VariableWord(qd, 4), 0u);
}

TEST_F(AsmRunTest, MembersOfALocalObjectByName) {
    Declare("struct P2 { int u; char c; int v; };");
    Local("P2 p");
    Asm("mov p.v , 40 ");
    Asm("mov p.u , 2 ");
    Asm("mov p.c , 1 ");
    Asm("mov eax , p.v ");
    Asm("add p.u , eax ");
    ReturnValue("p.u + p.c");
    FunctionRun run = Run();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.run.eax, 43u) << Listing(run);
}

TEST_F(AsmRunTest, StringInstructionsCopyAndMeasureGlobals) {
    Declare("char src[8] = \"abcdefg\"; char dst[8];");
    Local("int r");
    for (const char* line : {"push esi ", "push edi ", "push ecx ", "cld ", "lea esi , src ",
                             "lea edi , dst ", "mov ecx , 8 ", "rep movsb ", "lea edi , src ",
                             "mov ecx , -1 ", "xor al , al ", "repne scasb ", "not ecx ",
                             "dec ecx ", "mov r , ecx ", "pop ecx ", "pop edi ", "pop esi "})
        Asm(line);
    ReturnValue("r");
    FunctionRun run = Run();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.run.eax, 7u);
    EXPECT_EQ(Bytes("dst", 8), std::string("abcdefg", 8));
    ExpectCallerStateKept(run);
}

TEST_F(AsmRunTest, X87InstructionsOnDoubleParametersAndLocals) {
    Declare("double one = 1.0;");
    Parameter("double d", 0.0);
    Local("double r");
    Asm("fld d ");
    Asm("fmul d ");
    Asm("fadd one ");
    Asm("fld1 ");
    Asm("faddp st(1) , st ");
    Asm("fstp r ");
    BodyShape shape;
    shape.returnType = MakeFundamentalType(KindDouble);
    ReturnValue("r");
    for (double d : {1.5, -2.0, 0.0}) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        FunctionRun run = Run({uint32_t(bits), uint32_t(bits >> 32)}, shape);
        ASSERT_TRUE(run.ran);
        ASSERT_TRUE(run.run.hasFloat);
        EXPECT_EQ(run.run.floatTop, d * d + 2) << d;
    }
}

// Data bytes land in the code as they are: here the bytes of MOV EAX,42 and
// a table behind a jump, read through its label.
TEST_F(AsmRunTest, DataDefinitionsBecomeCodeBytes) {
    Local("int r");
    Asm("db 0B8h , 2Ah , 0 , 0 , 0 ");
    Asm("mov r , eax ");
    Asm("jmp over ");
    NamedLabel("table");
    Asm("dd 1000 , 234 ");
    Asm("dw 5 ");
    NamedLabel("over");
    Asm("mov eax , dword ptr table ");
    Asm("add r , eax ");
    std::string nops = "db 90h";
    for (int i = 1; i < 32; ++i) nops += " , 90h";
    Asm(nops + " ");  // exactly 32 bytes
    ReturnValue("r");
    FunctionRun run = Run();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.run.eax, 1042u);
    EXPECT_TRUE(units::Delivery.empty()) << units::Reports()[0];
}

// Each refused line is reported at its line without a column and dropped;
// the other lines still make the function.
TEST_F(AsmRunTest, RefusedLinesAreReportedAndDropped) {
    Declare("int g;");
    Local("int r");
    std::string tooLong = "db 1";
    for (int i = 1; i < 33; ++i) tooLong += " , 1";
    const struct {
        std::string line;
        int32_t code;
        std::string text;
    } refused[] = {
        {"mov eax , nosuch ", 199, "汇编错误:未定义的名字 'nosuch'。"},
        {"frob eax ", 199, "汇编错误:未知的指令 'frob'。"},
        {tooLong + " ", 231, "内嵌汇编数据定义不能超过32个字节。"},
        {"dd g ", 232, "内嵌汇编数据定义不能使用标签偏移。"},
    };
    Asm("mov r , 5 ");
    const uint32_t firstRefused = NextLine();
    for (const auto& c : refused) Asm(c.line);
    Asm("add r , 1 ");
    ReturnValue("r");
    FunctionRun run = Run();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.run.eax, 6u);
    ASSERT_EQ(units::Delivery.size(), std::size(refused));
    for (size_t i = 0; i < std::size(refused); ++i) {
        const units::Delivered& d = units::Delivery[i];
        EXPECT_EQ(d.code, refused[i].code) << refused[i].line;
        EXPECT_EQ(d.lines[0], refused[i].text) << refused[i].line;
        EXPECT_EQ(d.lineNumbers[0], int32_t(firstRefused + i)) << refused[i].line;
        EXPECT_EQ(d.columns[0], -1) << refused[i].line;
    }
}

}  // namespace
