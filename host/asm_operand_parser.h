// Operands of an inline-assembler line: registers, memory with its size and
// segment, immediates and code targets, with the names in them resolved
// through the library's callbacks.
#pragma once
#include <cstdint>

#include "host/asm_parse_context.h"

// Wire kinds of the operands this parser makes.
constexpr uint32_t AsmOperandMemNoSize = 4;
constexpr uint32_t AsmOperandImm32 = 11;
constexpr uint32_t AsmOperandImm16 = 12;
constexpr uint32_t AsmOperandImm8 = 13;
constexpr uint32_t AsmOperandCodeTarget = 22;  // size chosen by the library
constexpr uint32_t AsmOperandCodeShort = 23;
constexpr uint32_t AsmOperandCodeNear = 24;

// An address register with its scale.
struct AsmAddressPart {
    uint8_t mask;
    uint8_t scale;
};

// The value of an operand expression as it is read.
struct AsmValue {
    uint32_t constant = 0;
    AsmAddressPart parts[2] = {};
    int partCount = 0;
    uint32_t symbol = 0;        // a SymbolRecord the library relocates (the operand's extra)
    bool symbolIsCode = false;  // a function or a label
    bool memory = false;        // brackets, a named variable or a segment override
    bool member = false;        // holds a data member's offset
    int32_t sizeCode = 0;       // of the named object or type: -1..-4, a class record, or 0
    bool isRegister = false;    // a register written alone
    HostAsmOperand reg{};
};

// True when the value is a plain number.
bool IsPureConstant(const AsmValue& value);

// expression := ['+' | '-'] term { ('+' | '-') term }
bool ParseAsmExpression(AsmParseContext& ctx, AsmValue& value);

// operand := ['short' | 'near' ['ptr'] | size 'ptr'] [segment ':'] expression
// Fills `out`; an immediate is made 32-bit (kind 11), the line sizes it.
// A segment override FS or GS sets the record's second prefix field.
bool ParseAsmOperand(AsmParseContext& ctx, HostAsmOperand& out);
