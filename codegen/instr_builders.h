// Operands and records built the same way by every code generator.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "codegen/instr_list.h"
#include "codegen/value_location.h"

AsmOperand RegOperand(uint32_t kind, uint8_t reg);
AsmOperand ImmOperand(uint32_t kind, uint32_t value, uint32_t target = 0);
// The memory operand of `kind` at the address a LocAddress or LocMemory location describes.
AsmOperand MemOperand(uint32_t kind, const ValueLocation& where);
// [base + displacement] without index or target.
AsmOperand FrameOperand(uint32_t kind, uint8_t base, int32_t displacement);
// A label reference of automatic size.
AsmOperand LabelOperand(uint32_t label);

// Appends one instruction at (file, line).
void Emit(InstrList& code, uint32_t opcode, uint32_t file, uint32_t line,
          std::initializer_list<AsmOperand> operands = {});
