/*
 * Builds assembler operands from registers, immediates, labels and value locations, and appends
 * finished instructions to a list. The operands start zeroed, so fields a kind doesn't use stay
 * zero.
 */
#include "codegen/instr_builders.h"

uint32_t LocationRegisters(const ValueLocation& where) {
    switch (where.kind) {
    case LocAddress:
    // Registers are bit masks, so OR gives the set the address depends on.
    case LocMemory: return uint32_t(where.base) | where.index;
    case LocRegister: return where.base;
    default: return 0;
    }
}

AsmOperand RegOperand(uint32_t kind, uint8_t reg) {
    AsmOperand op{};
    op.kind = kind;
    op.base = reg;
    return op;
}

AsmOperand ImmOperand(uint32_t kind, uint32_t value, uint32_t target) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.extra = target;
    return op;
}

AsmOperand MemOperand(uint32_t kind, const ValueLocation& where) {
    AsmOperand op{};
    op.kind = kind;
    op.value = where.value.u32;
    op.base = where.base;
    op.index = where.index;
    // Without an index the scale is zero, whatever the location holds.
    op.scale = where.index ? where.scale : 0;
    op.extra = where.target;
    return op;
}

AsmOperand FrameOperand(uint32_t kind, uint8_t base, int32_t displacement) {
    // A displacement of -4 set here is read by MemOperand through u32 as 0xFFFFFFFC.
    ValueLocation where;
    where.kind = LocMemory;
    where.base = base;
    where.value.i32 = displacement;
    return MemOperand(kind, where);
}

AsmOperand LabelOperand(uint32_t label) {
    AsmOperand op{};
    op.kind = OpLabelRef;
    op.extra = label;
    return op;
}

void Emit(InstrList& code, uint32_t opcode, uint32_t file, uint32_t line,
          std::initializer_list<AsmOperand> operands) {
    AsmInstruction r{};
    r.code = opcode;
    uint32_t i = 0;
    // The list must fit the record's operand array; operands not given stay zero.
    for (const AsmOperand& op : operands) r.operands[i++] = op;
    r.file = file;
    r.line = line;
    r.next = nullptr;
    AppendInstr(code, r);
}
