/*
 * Builds statement trees by hand and runs whole function bodies on the emulator. RunBody generates
 * and assembles the function, then assembles a caller behind it that loads known register values,
 * pushes the arguments, makes the call and stores the registers in callerRecord, which SetUp must
 * have declared. The program is loaded with its guard bytes and entered at the caller. The record
 * is then read back into a FunctionRun, which ExpectCallerStateKept compares with the known
 * values. Bytes and GuardByte look at the memory the run left behind, and give zeros when there is
 * no runner.
 */
#include "statement_harness.h"

#include <gtest/gtest.h>

#include "codegen/assembler.h"
#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "core/symbol_record.h"
#include "instr_lines.h"

namespace stmttest {

namespace {

constexpr uint32_t GuardBitArea = 8;
constexpr uint32_t GuardAreaBytes = 64;

// The caller's record of the registers, in the global `callerRecord`.
enum RecordWord : uint32_t { AfterEBX, AfterECX, AfterEDX, AfterESI, AfterEDI, AfterEBP,
                             AfterESP, BeforeESP, RecordWords };

AsmOperand Reg(uint8_t reg) { return RegOperand(OpReg32, reg); }

}  // namespace

void StatementTest::SetUp() {
    CodegenTest::SetUp();
    Declare("unsigned int callerRecord[8];");
}

ExprNode StatementTest::Statement(uint32_t kind, std::vector<ExprNode> children) {
    ExprNode n;
    n.kind = kind;
    n.children = std::move(children);
    n.file = 1;
    n.line = kind;
    return n;
}

ExprNode StatementTest::If(ExprNode condition, ExprNode then) {
    std::vector<ExprNode> children;
    children.push_back(std::move(condition));
    children.push_back(std::move(then));
    return Statement(StmtIf, std::move(children));
}

ExprNode StatementTest::If(ExprNode condition, ExprNode then, ExprNode otherwise) {
    ExprNode n = If(std::move(condition), std::move(then));
    n.children.push_back(std::move(otherwise));
    return n;
}

ExprNode StatementTest::Jump(uint32_t label, std::vector<ExprNode> cleanUp) {
    ExprNode n = Statement(StmtJump, std::move(cleanUp));
    n.count.word = label;
    return n;
}

// The value is always the first child and the clean-up statements follow in order, so a return
// without a value still has to pass an empty node.
ExprNode StatementTest::Return(ExprNode value, uint32_t exitLabel, std::vector<ExprNode> cleanUp) {
    ExprNode n = Statement(StmtReturn);
    n.children.push_back(std::move(value));
    for (ExprNode& c : cleanUp) n.children.push_back(std::move(c));
    n.count.word = exitLabel;
    return n;
}

// The bytes are given without the final NUL; the generated code adds it.
ExprNode StatementTest::Store(ExprNode array, const std::string& bytes) {
    std::vector<ExprNode> children;
    children.push_back(std::move(array));
    ExprNode n = Statement(StmtStringCopy, std::move(children));
    n.literalBytes.assign(bytes.begin(), bytes.end());
    return n;
}

ExprNode StatementTest::Label(uint32_t number) {
    // The node points at the record, so labels_ must not move its elements as it grows, and a tree
    // must not outlive the fixture.
    labels_.emplace_back();
    SymbolRecord& record = labels_.back();
    record.kind = SymLabel;
    record.sectionWord.word = number;
    ExprNode n = Statement(StmtLabel);
    n.count.record = &record;
    return n;
}

// Draws from the generator's own counter, so the number cannot clash with a label the generator
// makes later.
uint32_t StatementTest::FreshLabel() { return ++CurrentCompile.LabelCounter; }

FunctionRun StatementTest::RunBody(const std::vector<ExprNode>& body, const BodyShape& shape,
                                   std::vector<Argument> arguments, std::vector<uint8_t> guards) {
    FunctionRun out;
    InstrList code;
    uint8_t hasThis = FunctionCodegen.CurrentFunctionHasThis ? 1 : 0;
    // The frame is never smaller than the declared locals, even if the shape asks for less.
    GenerateFunctionBody(body, code, std::max(shape.frameSize, LocalsSize()), shape.argumentBytes,
                         hasThis, shape.keepValueOnStack, shape.returnType, EpilogueReturn, 0, 1, 1,
                         1, 2);
    // Taken before assembling, so the text is available also when that fails.
    out.code = codetext::Lines(code, true);
    uint32_t function = CurrentCompile.CodePosition;
    if (!AssembleInstructionList(code)) {
        ADD_FAILURE() << "the function does not assemble";
        return out;
    }

    SymbolRecord& record = Global("callerRecord");
    auto recordWord = [&](uint32_t w) {
        ValueLocation at;
        at.kind = LocMemory;
        at.value.i32 = record.address + int32_t(4 * w);
        at.target = record.sectionWord.word;
        return MemOperand(OpMem32, at);
    };
    InstrList caller;
    auto add = [&](uint32_t op, std::initializer_list<AsmOperand> operands) {
        Emit(caller, op, 0, 0, operands);
    };
    add(MnPUSH, {Reg(RegEBP)});
    add(MnMOV, {Reg(RegEBP), Reg(RegESP)});
    const std::pair<uint8_t, uint32_t> loads[] = {{RegEBX, CallerEBX}, {RegECX, CallerECX},
                                                  {RegEDX, CallerEDX}, {RegESI, CallerESI},
                                                  {RegEDI, CallerEDI}};
    for (auto [reg, value] : loads) add(MnMOV, {Reg(reg), ImmOperand(OpImm32, value)});
    // Stored before the arguments are pushed, so the later difference includes them: one four-byte
    // argument left on the stack gives -4, one removed by the function gives 0.
    add(MnMOV, {recordWord(BeforeESP), Reg(RegESP)});
    // The last argument is pushed first, which puts the first one at the lowest address. The
    // decrement inside the test keeps the unsigned index right for an empty list too.
    for (size_t i = arguments.size(); i-- > 0;) add(MnPUSH, {ImmOperand(OpImm32, arguments[i].value, arguments[i].target)});
    AsmOperand target{};
    target.kind = OpCodeTarget;
    target.value = function;
    target.extra = CodeTargetIsPosition;
    add(MnCALL, {target});
    // The order must match the first seven values of RecordWord. MOV changes neither EAX nor the
    // flags, so the function's result reaches the emulator's report.
    const uint8_t recorded[] = {RegEBX, RegECX, RegEDX, RegESI, RegEDI, RegEBP, RegESP};
    for (uint32_t w = 0; w < sizeof recorded; ++w) add(MnMOV, {recordWord(w), Reg(recorded[w])});
    // Drops whatever arguments are left, whoever should have removed them; it relies on the
    // function having kept EBP.
    add(MnMOV, {Reg(RegESP), Reg(RegEBP)});
    add(MnPOP, {Reg(RegEBP)});
    add(MnRET, {});
    uint32_t entry = CurrentCompile.CodePosition;
    if (!AssembleInstructionList(caller)) {
        ADD_FAILURE() << "the caller does not assemble";
        return out;
    }
    // Missing guard bytes become 0, and bytes beyond the area are cut off.
    guards.resize(GuardAreaBytes);
    if (!LoadProgram({EmulatorBlock{GuardBitArea, guards, GuardAreaBytes, true}})) {
        ADD_FAILURE() << "the program cannot be placed";
        return out;
    }
    EmulatorCall call;
    call.entry = entry;
    out.run = runner->Call(call);
    out.ran = out.run.outcome == EmulatorOutcome::Returned;
    if (!out.ran) return out;
    uint32_t words[RecordWords];
    for (uint32_t w = 0; w < RecordWords; ++w) words[w] = VariableWord(record, 4 * w);
    out.ebx = words[AfterEBX];
    out.ecx = words[AfterECX];
    out.edx = words[AfterEDX];
    out.esi = words[AfterESI];
    out.edi = words[AfterEDI];
    out.ebp = words[AfterEBP];
    out.espChange = int32_t(words[AfterESP] - words[BeforeESP]);
    return out;
}

Argument StatementTest::AddressArgument(const std::string& variable) {
    const SymbolRecord& record = Global(variable);
    // The area goes along with the offset, so the pushed constant becomes the variable's address
    // once the program is placed.
    return Argument(uint32_t(record.address), record.sectionWord.word);
}

std::string StatementTest::Bytes(const std::string& variable, uint32_t count) {
    std::string bytes(count, '\0');
    if (runner) {
        EXPECT_TRUE(runner->Read(AddressOf(Global(variable)), bytes.data(), count));
    }
    return bytes;
}

uint8_t StatementTest::GuardByte(uint32_t index) {
    uint8_t byte = 0;
    if (runner) {
        EXPECT_TRUE(runner->Read(runner->AddressOf(GuardBitArea) + index, &byte, 1));
    }
    return byte;
}

void StatementTest::ExpectCallerStateKept(const FunctionRun& r, uint32_t argumentBytes) {
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.ebx, CallerEBX);
    EXPECT_EQ(r.ecx, CallerECX);
    // ECX and EDX are expected to survive as well, which is stricter than the usual C calling
    // conventions.
    EXPECT_EQ(r.edx, CallerEDX);
    EXPECT_EQ(r.esi, CallerESI);
    EXPECT_EQ(r.edi, CallerEDI);
    EXPECT_EQ(r.espChange, -int32_t(argumentBytes));
    EXPECT_TRUE(r.run.stackBalanced);
}

}  // namespace stmttest
