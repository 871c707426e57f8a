/*
 * Places recording callbacks between the assembler and its host, and builds the operands and
 * instructions that tests hand to it. The encoder and error-text callbacks forward to the real
 * host routines and log the traffic, while the diagnostic callback only logs the code. SetUp
 * installs them over empty logs, reset tables and a temporary code file; TearDown takes them out
 * again. StartAt and CodeBytes work on that file, whose length has to agree with
 * CurrentCompile.CodePosition.
 */
#include "assembler_fixture.h"

#include <cstring>

#include "codegen/assembler.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "host/asm_error_text.h"
#include "host/instruction_encoder.h"
#include "core/compile_state.h"

namespace asmtest {

// Global because the callbacks are plain functions with no context argument. SetUp empties all
// three logs, so each test sees only its own entries.
std::vector<EncoderCall> EncoderCalls;
std::vector<uint32_t> DiagnosticCodes;
std::vector<int32_t> ErrorTextNumbers;

namespace {

// Logs after the host routine returns, copying the record by value so the entry stays valid once
// the caller's record is gone.
int32_t VOREL_CDECL RecordingEncoder(const HostAsmRecord* record, uint32_t codePosition,
                                     uint32_t* targetA, uint32_t* offsetA, uint32_t* targetB,
                                     uint32_t* offsetB, uint32_t* codeFieldOffset,
                                     uint8_t* codeFieldIsRelative, uint8_t* buffer32) {
    int32_t result = HostEncodeInstruction(record, codePosition, targetA, offsetA, targetB,
                                           offsetB, codeFieldOffset, codeFieldIsRelative,
                                           buffer32);
    EncoderCalls.push_back({*record, codePosition, result});
    return result;
}

// The expectations are nonfatal, so an unexpected argument fails the test but the number is still
// logged and the text still produced.
int32_t VOREL_CDECL RecordingErrorText(int32_t kind, int32_t number, int32_t p1, int32_t p2,
                                       char* buffer1024) {
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(p2, 0);
    ErrorTextNumbers.push_back(number);
    return HostAsmErrorText(kind, number, p1, p2, buffer1024);
}

int32_t VOREL_CDECL RecordingDiagnostic(int32_t code, const char*, const char* const*,
                                        const int32_t*, const int32_t*) {
    DiagnosticCodes.push_back(static_cast<uint32_t>(code));
    return 0;
}

// Fields not set here stay zero. What extra holds depends on the operand: a label number, a biased
// symbol word or a position marker.
AsmOperand Operand(uint32_t kind, uint32_t value, uint8_t base, uint32_t extra) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.base = base;
    op.extra = extra;
    return op;
}

uint32_t WordOfRecord(SymbolRecord* record) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
}

}  // namespace

void AssemblerTest::SetUp() {
    EncoderCalls.clear();
    DiagnosticCodes.clear();
    ErrorTextNumbers.clear();
    ResetDiagnostics();
    ResetCodegenTables();
    HostInstructionEncoder = RecordingEncoder;
    AsmErrorTextCallback = RecordingErrorText;
    DiagnosticCallback = RecordingDiagnostic;
    // tmpfile opens for both writing and reading, which lets CodeBytes read the output back
    // through the same stream.
    CodeTempFile = std::tmpfile();
    ASSERT_NE(CodeTempFile, nullptr);
    CurrentCompile.CodePosition = 0;
    DebugInfoSwitch = 0;
}

void AssemblerTest::TearDown() {
    ClearInstrList(list);
    std::fclose(CodeTempFile);
    CodeTempFile = nullptr;
    HostInstructionEncoder = nullptr;
    AsmErrorTextCallback = nullptr;
    DiagnosticCallback = nullptr;
    DebugInfoSwitch = 0;
    CurrentCompile.CodePosition = 0;
    ResetCodegenTables();
    ResetDiagnostics();
}

// Pads the file with zero bytes so its length matches the position. Call it on an empty file: it
// appends the padding but sets the position outright.
void AssemblerTest::StartAt(uint32_t position) {
    std::vector<uint8_t> earlier(position, 0);
    // fwrite returns 0 for a zero-sized item, so the check would fail at position 0.
    if (position > 0) {
        ASSERT_EQ(std::fwrite(earlier.data(), position, 1, CodeTempFile), 1u);
    }
    CurrentCompile.CodePosition = position;
}

// Reads the whole file and then restores the stream position, so a test can inspect the code
// midway and go on assembling. The seeks also satisfy the C rule for switching between writing and
// reading.
std::vector<uint8_t> AssemblerTest::CodeBytes() {
    std::vector<uint8_t> bytes;
    std::fflush(CodeTempFile);
    long end = std::ftell(CodeTempFile);
    std::fseek(CodeTempFile, 0, SEEK_END);
    long size = std::ftell(CodeTempFile);
    bytes.resize(static_cast<size_t>(size));
    std::fseek(CodeTempFile, 0, SEEK_SET);
    if (size > 0) {
        EXPECT_EQ(std::fread(bytes.data(), bytes.size(), 1, CodeTempFile), 1u);
    }
    std::fseek(CodeTempFile, end, SEEK_SET);
    return bytes;
}

AsmOperand Reg32(uint8_t mask) { return Operand(OpReg32, 0, mask, 0); }
AsmOperand Imm(uint32_t kind, uint32_t value, uint32_t extra) {
    return Operand(kind, value, 0, extra);
}
AsmOperand Mem(uint32_t kind, uint8_t base, uint32_t displacement, uint32_t extra) {
    return Operand(kind, displacement, base, extra);
}
AsmOperand LabelRef(uint32_t kind, uint32_t label, uint32_t addend) {
    return Operand(kind, addend, 0, label);
}
// The biased record word is how a symbol is told from other targets in extra; the addend travels
// in value.
AsmOperand SymbolTarget(uint32_t kind, SymbolRecord* symbol, uint32_t addend) {
    return Operand(kind, addend, 0, WordOfRecord(symbol) + SymbolTargetBias);
}
// Here value is the code position itself, and the marker in extra says so.
AsmOperand PositionTarget(uint32_t kind, uint32_t position) {
    return Operand(kind, position, 0, CodeTargetIsPosition);
}

// Takes at most three operands and silently drops further ones; unused slots stay zero.
AsmInstruction Instr(uint32_t code, std::vector<AsmOperand> operands, uint32_t line) {
    AsmInstruction r{};
    r.code = code;
    for (size_t i = 0; i < operands.size() && i < 3; ++i) r.operands[i] = operands[i];
    r.file = 1;
    r.line = line;
    return r;
}

AsmInstruction CompilerLabel(uint32_t number) {
    return Instr(AsmOpCompilerLabel, {Operand(0, number, 0, 0)});
}

// Unlike SymbolTarget, the record word goes into value and carries no bias.
AsmInstruction RecordOperand(uint32_t opcode, SymbolRecord* record) {
    return Instr(opcode, {Operand(0, WordOfRecord(record), 0, 0)});
}

// The caller must keep count within the size of data.bytes, since nothing here limits it.
AsmInstruction Data(uint32_t count, uint8_t fill, uint32_t line) {
    AsmInstruction r = Instr(AsmOpData, {}, line);
    r.data.count = count;
    std::memset(r.data.bytes, fill, count);
    return r;
}

// Splits the filler into data instructions of at most 32 bytes: 70 becomes 32, 32 and 6. A count
// of 0 appends nothing.
void AppendFiller(InstrList& list, uint32_t count) {
    while (count > 0) {
        uint32_t n = count < 32 ? count : 32;
        AppendInstr(list, Data(n, 0x90));
        count -= n;
    }
}

// Reads little-endian, so bytes 78 56 34 12 give 0x12345678. A word reaching past the end makes
// at() throw.
uint32_t WordAt(const std::vector<uint8_t>& bytes, uint32_t offset) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    return value;
}

}  // namespace asmtest
