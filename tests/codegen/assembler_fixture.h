// A compile's assembler globals wired to the stand-in host's real encoder,
// with every encoder call and diagnostic recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api/vorel.h"
#include "codegen/instr_list.h"

struct SymbolRecord;

namespace asmtest {

// One call the library made to the encoder.
struct EncoderCall {
    HostAsmRecord record;
    uint32_t codePosition;
    int32_t result;
};

extern std::vector<EncoderCall> EncoderCalls;
extern std::vector<uint32_t> DiagnosticCodes;
extern std::vector<int32_t> ErrorTextNumbers;

class AssemblerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts `position` bytes of earlier code in the file and moves CodePosition there.
    void StartAt(uint32_t position);
    // The whole code temporary file.
    std::vector<uint8_t> CodeBytes();
    InstrList list;
};

AsmOperand Reg32(uint8_t mask);
AsmOperand Imm(uint32_t kind, uint32_t value, uint32_t extra = 0);
AsmOperand Mem(uint32_t kind, uint8_t base, uint32_t displacement, uint32_t extra = 0);
AsmOperand LabelRef(uint32_t kind, uint32_t label, uint32_t addend = 0);
AsmOperand SymbolTarget(uint32_t kind, SymbolRecord* symbol, uint32_t addend = 0);
AsmOperand PositionTarget(uint32_t kind, uint32_t position);

AsmInstruction Instr(uint32_t code, std::vector<AsmOperand> operands, uint32_t line = 1);
AsmInstruction CompilerLabel(uint32_t number);
AsmInstruction RecordOperand(uint32_t opcode, SymbolRecord* record);
// A data record of `count` bytes, each `fill`.
AsmInstruction Data(uint32_t count, uint8_t fill, uint32_t line = 1);
// Data records that fill exactly `count` bytes.
void AppendFiller(InstrList& list, uint32_t count);

uint32_t WordAt(const std::vector<uint8_t>& bytes, uint32_t offset);

}  // namespace asmtest
