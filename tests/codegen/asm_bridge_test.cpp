// The inline-assembler bridge against a scripted host parser: mnemonics in any
// case, prefix words, every host operand kind, data records, and the host's
// failures with the diagnostics they give.
#include <gtest/gtest.h>

#include <cstring>

#include "codegen/asm_bridge.h"
#include "codegen/asm_callbacks.h"
#include "codegen/instr_list.h"
#include "core/compile_state.h"
#include "expression_harness.h"
#include "host/asm_error_text.h"

namespace {

// What the scripted host parser fills and answers; it first reports error
// `reportNumber` through the library's callback when that is nonzero.
struct HostScript {
    HostAsmRecord record{};
    int32_t answer = 0;
    int32_t reportNumber = 0;
    std::string lineSeen;
};
// The parser callback gets no pointer to user data, so its script has to be global; SetUp resets
// it, so no test sees the settings of the one before.
HostScript Script;

extern "C" int32_t VOREL_CDECL ScriptedHostParser(const char* line, HostAsmRecord* record,
                                                  ReportAsmErrorFn reportError,
                                                  ResolveAsmIdentifierFn, ResolveAsmMemberFn,
                                                  GetAsmSymbolAddressFn, ResolveAsmTypeSizeFn) {
    // Copied, so the tests can compare the text after the call has returned.
    Script.lineSeen = line;
    // The report goes out before the record and answer are handed over, so the bridge already
    // knows the reply to it when it sees the answer. The first argument, 2, is the kind that
    // ReportAsmError passes on.
    if (Script.reportNumber) reportError(2, Script.reportNumber, 0, 0, 0, 0, 0);
    *record = Script.record;
    return Script.answer;
}

HostAsmRecord Mnemonic(const char* text) {
    HostAsmRecord r{};
    // The record starts zeroed and its last byte is left alone, so a longer text is cut but still
    // terminated.
    std::strncpy(r.mnemonic, text, sizeof r.mnemonic - 1);
    return r;
}

// A data record from the host's parser holding `count` in its count word and
// the bytes 1, 2, 3 ...
HostAsmRecord DataRecord(uint32_t count) {
    HostAsmRecord r = Mnemonic("`數據");
    // The record is written as raw bytes: the count word at offset 36 and the data from offset 40.
    // At most 32 data bytes are written, so a count of 33 gives an oversized count word without
    // writing a 33rd byte.
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    std::memcpy(bytes + 36, &count, 4);
    for (uint32_t i = 0; i < 32 && i < count; ++i) bytes[40 + i] = uint8_t(i + 1);
    return r;
}

int SomeSymbol, SomeLabel;
// Keeps the low 32 bits of an address, the width of the operand words it is compared with.
uint32_t WordOf(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

class AsmBridgeTest : public codegentest::CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        Script = HostScript();
        HostAsmParser = ScriptedHostParser;
        Preprocessor.fileNames = {"unit.cpp"};  // file 1 of the reported positions
    }
    void TearDown() override {
        // The hook is global, so it is cleared to keep the scripted parser from being called
        // outside this fixture.
        HostAsmParser = nullptr;
        CodegenTest::TearDown();
    }
    // Translates a line at file 1, line 7 with the scripted answer.
    int32_t Translate(AsmInstruction& out) {
        // The text is the same for each call; what the bridge sees is decided by Script, so a test
        // sets that first.
        return TranslateAsmLine(BlockScope(), "mov eax , 1 ", 7, &out, 1);
    }
};

TEST_F(AsmBridgeTest, MnemonicsMatchTheirWholeTableEntryInAnyCase) {
    // Pairs such as fadd and FADDP or cwd and CWDE begin alike but have different opcodes, so
    // matching just the start of a name would fail here.
    const struct {
        const char* text;
        uint32_t opcode;
    } cases[] = {{"mov", 244}, {"MOV", 244}, {"mOv", 244}, {"fadd", 77},  {"FADDP", 76},
                 {"cwd", 66},  {"CWDE", 21}, {"je", 190},  {"JECXZ", 189}, {"xorps", 533},
                 {"wait", 1}, {"aaa", 3}};
    for (const auto& c : cases) {
        Script.record = Mnemonic(c.text);
        AsmInstruction out;
        ASSERT_EQ(Translate(out), AsmLineTranslated) << c.text;
        EXPECT_EQ(InstrOpcode(out), c.opcode) << c.text;
    }
    // The host gets the line unchanged, with its spacing and trailing blank.
    EXPECT_EQ(Script.lineSeen, "mov eax , 1 ");
    EXPECT_TRUE(units::Delivery.empty());
}

TEST_F(AsmBridgeTest, PrefixWordGivesBothPrefixFields) {
    // The first field is bits 0 and 1 of the word, the second is bits 2 and 3, where 3 gives 0. So
    // 0x05 is 01 01 and gives 1 and 1, 0x08 is 10 00 and gives 0 and 2, and 0x0E is 11 10 and
    // gives 2 and 0.
    const struct {
        uint32_t word, first, second;
    } cases[] = {{0x0E, 2, 0}, {0x05, 1, 1}, {0x08, 0, 2}, {0x03, 3, 0}, {0x00, 0, 0}};
    for (const auto& c : cases) {
        Script.record = Mnemonic("STOSD");
        Script.record.prefixes = c.word;
        AsmInstruction out;
        ASSERT_EQ(Translate(out), AsmLineTranslated);
        EXPECT_EQ(out.code >> AsmFirstPrefixShift & 3, c.first) << c.word;
        EXPECT_EQ(out.code >> AsmSecondPrefixShift & 3, c.second) << c.word;
        // Translation leaves this bit clear; GenerateAsmStatement sets it on the instruction it
        // appends.
        EXPECT_EQ(out.code & AsmFromAsmLineBit, 0u);
    }
}

TEST_F(AsmBridgeTest, HostOperandsBecomeInstructionOperandsByKind) {
    const uint32_t sym = WordOf(&SomeSymbol), label = WordOf(&SomeLabel);
    // The two layouts differ: the host's third field comes last in the result, and its last field
    // becomes zero. Where that third field names a symbol or label, the result holds it plus 10.
    // The kind numbers overlap too: host kinds 22, 23 and 24 become 20, 21 and 22 and lose their
    // base, index and scale, while host kinds 20, 21 and 25 become 0 and keep those fields.
    const struct {
        HostAsmOperand host;
        AsmOperand expected;  // kind, value, base, index, scale, zero, extra
    } cases[] = {
        {{1, 5, 99, 1, 0, 0, 0}, {1, 5, 1, 0, 0, 0, 0}},          // register: extra dropped
        {{3, 0, 0, 8, 0, 0, 0}, {3, 0, 8, 0, 0, 0, 0}},
        {{7, 8, sym, 128, 4, 2, 0}, {7, 8, 128, 4, 2, 0, sym + 10}},  // memory with a symbol
        {{9, 0xFFFFFFF8, 0, 128, 0, 0, 0}, {9, 0xFFFFFFF8, 128, 0, 0, 0, 0}},
        {{4, 3, sym, 0, 0, 0, 5}, {4, 3, 0, 0, 0, 5, sym + 10}},   // the last byte carried over
        {{11, 42, sym, 0, 0, 0, 0}, {11, 42, 0, 0, 0, 0, sym + 10}},  // offset of a symbol
        {{13, 7, 0, 0, 0, 0, 0}, {13, 7, 0, 0, 0, 0, 0}},
        {{14, 0, 5, 3, 0, 0, 0}, {14, 0, 3, 0, 0, 0, 0}},          // ST(3)
        {{18, 0, 5, 2, 0, 0, 0}, {18, 0, 2, 0, 0, 0, 0}},          // BH
        {{19, 1, 5, 2, 0, 0, 0}, {19, 1, 2, 0, 0, 0, 0}},
        {{21, 7, 9, 1, 2, 4, 0}, {0, 7, 1, 2, 4, 0, 0}},           // not an operand
        {{20, 7, 9, 1, 2, 4, 0}, {0, 7, 1, 2, 4, 0, 0}},
        {{25, 7, 9, 1, 2, 4, 0}, {0, 7, 1, 2, 4, 0, 0}},
        {{22, 0, label, 1, 2, 4, 0}, {20, 0, 0, 0, 0, 0, label + 10}},  // code targets
        {{23, 4, label, 1, 2, 4, 0}, {21, 4, 0, 0, 0, 0, label + 10}},
        {{24, 0, label, 0, 0, 0, 0}, {22, 0, 0, 0, 0, 0, label + 10}},
    };
    for (const auto& c : cases) {
        Script.record = Mnemonic("PUSH");
        // The third slot is used so that the check of slot 0 below shows the operand kept its
        // position and the other slot stayed empty.
        Script.record.operands[2] = c.host;
        AsmInstruction out;
        ASSERT_EQ(Translate(out), AsmLineTranslated) << c.host.kind;
        const AsmOperand& got = out.operands[2];
        EXPECT_EQ(got.kind, c.expected.kind) << c.host.kind;
        EXPECT_EQ(got.value, c.expected.value) << c.host.kind;
        EXPECT_EQ(got.base, c.expected.base) << c.host.kind;
        EXPECT_EQ(got.index, c.expected.index) << c.host.kind;
        EXPECT_EQ(got.scale, c.expected.scale) << c.host.kind;
        EXPECT_EQ(got.zero, c.expected.zero) << c.host.kind;
        EXPECT_EQ(got.extra, c.expected.extra) << c.host.kind;
        EXPECT_EQ(out.operands[0].kind, 0u);
    }
}

TEST_F(AsmBridgeTest, DataRecordKeepsUpToThirtyTwoBytes) {
    // 32 is the last count accepted; 33 is among the refused lines below.
    for (uint32_t count : {1u, 31u, 32u}) {
        Script.record = DataRecord(count);
        Script.record.prefixes = 0x0E;  // no prefix is taken from a data record
        AsmInstruction out;
        ASSERT_EQ(Translate(out), AsmLineTranslated);
        // The whole word is compared, so a prefix or mark bit left in it would fail.
        EXPECT_EQ(out.code, uint32_t(AsmOpData));
        ASSERT_EQ(out.data.count, count);
        for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(out.data.bytes[i], i + 1);
    }
    EXPECT_TRUE(units::Delivery.empty());
}

// Refusals: each is reported at the line's file and line without a column,
// and the line gives no instruction.
TEST_F(AsmBridgeTest, RefusedLinesReportAtTheLineAndGiveNothing) {
    char notEncodable[1024];
    // The expected text comes from the same function that words the host's errors, so the test
    // does not repeat that wording.
    HostAsmErrorText(2, HostAsmErrorNotEncodable, 0, 0, notEncodable);
    HostAsmRecord noTarget = Mnemonic("JMP");
    // Kind 22 is a code target and its third field, where the label would be, is 0.
    noTarget.operands[0] = {22, 0, 0, 0, 0, 0, 0};
    // A line is refused in two ways: the host answers -2 or -3 with an empty record, or it answers
    // 0 and the bridge itself rejects the record. "MO" starts the entry MOV but is no entry, and a
    // count word of 33 gives the same message as the answer -2.
    const struct {
        const char* what;
        HostAsmRecord record;
        int32_t answer;
        int32_t code;
        std::string text;
    } cases[] = {
        {"data over 32 bytes", {}, -2, 231, "内嵌汇编数据定义不能超过32个字节。"},
        {"data with a label offset", {}, -3, 232, "内嵌汇编数据定义不能使用标签偏移。"},
        {"count word over 32", DataRecord(33), 0, 231, "内嵌汇编数据定义不能超过32个字节。"},
        {"mnemonic outside the table", Mnemonic("MOVX"), 0, 199,
         std::string("汇编错误:") + notEncodable + "。"},
        {"mnemonic that is a prefix of an entry", Mnemonic("MO"), 0, 199,
         std::string("汇编错误:") + notEncodable + "。"},
        {"code target naming nothing", noTarget, 0, 199,
         std::string("汇编错误:") + notEncodable + "。"},
    };
    // The reply to the report decides how the line ends: 0 drops it, 1 stops. The report itself is
    // the same in both rounds.
    for (int32_t answer : {0, 1}) {
        units::HostAnswer = answer;
        for (const auto& c : cases) {
            units::Delivery.clear();
            Script.record = c.record;
            Script.answer = c.answer;
            AsmInstruction out;
            EXPECT_EQ(Translate(out), answer ? AsmLineStopped : AsmLineDropped) << c.what;
            EXPECT_EQ(out.code, 0u) << c.what;
            ASSERT_EQ(units::Delivery.size(), 1u) << c.what;
            const units::Delivered& d = units::Delivery[0];
            EXPECT_EQ(d.code, c.code) << c.what;
            EXPECT_EQ(d.lines[0], c.text) << c.what;
            EXPECT_EQ(d.lineNumbers[0], 7) << c.what;
            EXPECT_EQ(d.columns[0], -1) << c.what;
        }
    }
}

TEST_F(AsmBridgeTest, HostFailureIsStopOnlyWhenItsReportWasAnsweredStop) {
    char expected[1024];
    HostAsmErrorText(2, AsmErrorUnknownName, 0, 0, expected);
    Script.answer = -1;
    Script.reportNumber = AsmErrorUnknownName;
    // Stop comes first, so the second round also shows that the earlier stop is not kept. One
    // delivery in each round means that the answer -1 adds no report of its own to the one made
    // through the callback.
    for (int32_t answer : {1, 0}) {
        units::Delivery.clear();
        units::HostAnswer = answer;
        AsmInstruction out;
        EXPECT_EQ(Translate(out), answer ? AsmLineStopped : AsmLineDropped);
        ASSERT_EQ(units::Delivery.size(), 1u);
        EXPECT_EQ(units::Delivery[0].code, 199);
        EXPECT_EQ(units::Delivery[0].lines[0], std::string("汇编错误:") + expected + "。");
        EXPECT_EQ(units::Delivery[0].columns[0], -1);
    }
    // A failure nothing was reported for drops the line silently; the stop
    // answered for the line before does not carry over.
    units::Delivery.clear();
    // The host would answer stop, but with reportNumber 0 it is not asked, so the line is merely
    // dropped.
    units::HostAnswer = 1;
    Script.reportNumber = 0;
    AsmInstruction out;
    EXPECT_EQ(Translate(out), AsmLineDropped);
    EXPECT_EQ(FunctionCodegen.AsmStopFlag, 0);
    EXPECT_TRUE(units::Delivery.empty());
}

TEST_F(AsmBridgeTest, StatementAppendsTheMarkedInstructionAtTheNodePosition) {
    ExprNode node;
    node.kind = 21;
    node.value.symbol = BlockScope();
    node.text = "nop ";
    node.file = 3;
    node.line = 12;
    Script.record = Mnemonic("NOP");
    InstrList code;
    uint32_t used = 0;
    ASSERT_TRUE(GenerateAsmStatement(node, code, used));
    ASSERT_NE(code.head, nullptr);
    // Head and tail being the same node means exactly one instruction was appended.
    EXPECT_EQ(code.head, code.tail);
    EXPECT_EQ(code.head->code, 255u | AsmFromAsmLineBit);
    EXPECT_EQ(code.head->file, 3u);
    EXPECT_EQ(code.head->line, 12u);
    EXPECT_EQ(used, 0u);
    // The scope, file and line are left in FunctionCodegen for the callbacks, which get no
    // position from the host; ReportAsmError takes the reported line from there.
    EXPECT_EQ(FunctionCodegen.CurrentAsmScope, BlockScope());
    EXPECT_EQ(FunctionCodegen.CurrentAsmFile, 3u);
    EXPECT_EQ(FunctionCodegen.CurrentAsmLine, 12u);

    // A line without an instruction, and a refused line, append nothing.
    for (int32_t answer : {0, -2}) {
        // The list still holds the NOP from above, so without clearing it the null check would
        // fail.
        ClearInstrList(code);
        Script.record = Mnemonic("");
        Script.answer = answer;
        // A refused line still lets the statement succeed when its report is not answered with
        // stop.
        EXPECT_TRUE(GenerateAsmStatement(node, code, used));
        EXPECT_EQ(code.head, nullptr);
    }
}

TEST_F(AsmBridgeTest, WithoutAHostParserTheLineIsDropped) {
    // SetUp installed the scripted parser, so it is removed again here; the line is then dropped
    // without a report.
    HostAsmParser = nullptr;
    AsmInstruction out;
    EXPECT_EQ(Translate(out), AsmLineDropped);
    EXPECT_TRUE(units::Delivery.empty());
}

TEST_F(AsmBridgeTest, ErrorReportsOfOtherKindsAreIgnored) {
    // No line is translated in this test, so the position a report needs is set by hand.
    FunctionCodegen.CurrentAsmFile = 1;
    FunctionCodegen.CurrentAsmLine = 4;
    EXPECT_EQ(ReportAsmError(1, AsmErrorUnknownName, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(units::Delivery.empty());
    units::HostAnswer = 1;
    // For kind 2 the host's reply comes back as the return value and is also kept in AsmStopFlag,
    // which tells the bridge later that a stop was asked for.
    EXPECT_EQ(ReportAsmError(2, AsmErrorUnknownName, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(FunctionCodegen.AsmStopFlag, 1);
    ASSERT_EQ(units::Delivery.size(), 1u);
    EXPECT_EQ(units::Delivery[0].lineNumbers[0], 4);
}

}  // namespace
