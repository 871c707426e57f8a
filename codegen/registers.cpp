/*
 * Hands out x86 registers as one-bit masks and emits the code that frees, refills and combines
 * them. SpillOperand first squeezes a two-register address into one register and pushes only when
 * a single one is left; each push leaves a queue entry that RestoreSpilledRegisters later answers
 * with a POP. The bit-field routines work on a whole 32-bit unit and take their shift counts from
 * the zero bits around the field's mask. Code emitted before a failure stays in the list.
 */
#include "codegen/registers.h"

#include "codegen/codegen_state.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

// ESP and EBP are left out, so neither is handed out. PickFreeRegister does not check for `this`:
// EBX is kept back only when `busy` contains it.
constexpr uint8_t RegisterOrder[] = {RegEAX, RegESI, RegEDI, RegECX, RegEDX, RegEBX};

bool IsFrameRegister(uint8_t reg) { return reg == RegESP || reg == RegEBP; }

// EBX may not be overwritten while it holds `this`.
bool HoldsThis(uint8_t reg) { return reg == RegEBX && FunctionCodegen.CurrentFunctionHasThis; }

// The register a base + index address is folded into; 0 when neither may be.
uint8_t FoldTarget(const ValueLocation& where) {
    if (!IsFrameRegister(where.base) && !HoldsThis(where.base)) return where.base;
    if (!IsFrameRegister(where.index) && !HoldsThis(where.index)) return where.index;
    return 0;
}

// Zero bits below the lowest set bit of the mask.
uint32_t BitsBelow(uint32_t mask) { return mask ? uint32_t(__builtin_ctz(mask)) : 0; }
// Zero bits above the highest set bit of the mask.
uint32_t BitsAbove(uint32_t mask) { return mask ? uint32_t(__builtin_clz(mask)) : 0; }

void EmitShift(InstrList& code, uint32_t opcode, uint8_t reg, uint32_t count, uint32_t file,
               uint32_t line) {
    Emit(code, opcode, file, line, {RegOperand(OpReg32, reg), ImmOperand(OpImm8, count)});
}

}  // namespace

uint8_t PickFreeRegister(uint32_t busy, uint32_t bits) {
    for (uint8_t reg : RegisterOrder) {
        if (bits == 8 && (reg == RegESI || reg == RegEDI)) continue;
        if (!(busy & 0xFF & reg)) return reg;
    }
    return 0;
}

bool SpillOperand(ValueLocation& location, SpillQueue* queue, uint32_t file, uint32_t line,
                  InstrList& code, uint32_t& resultRegisters) {
    if (location.kind != LocAddress && location.kind != LocMemory &&
        location.kind != LocRegister)
        return false;
    if (location.kind != LocRegister && location.base && location.index) {
        uint8_t target = FoldTarget(location);
        if (!target) return false;
        // LEA reads both registers before it writes, so the target may be one of them: for
        // [EAX+ECX*4+8] the sum goes to EAX and the location becomes [EAX]. Scale, displacement
        // and relocation target are cleared because the sum already holds them; the kind stays, so
        // memory remains memory.
        Emit(code, MnLEA, file, line, {RegOperand(OpReg32, target), MemOperand(OpMemNoSize, location)});
        location.base = target;
        location.index = 0;
        location.scale = 1;
        location.value.bits = 0;
        location.target = 0;
        resultRegisters = target;
        return true;
    }
    if (!queue) return false;
    uint8_t reg = location.base ? location.base : location.index;
    if (!reg || IsFrameRegister(reg)) return false;
    // The entry points at the caller's location and register mask, so both must outlive the queue.
    // It also keeps the kind, which LocNone replaces while the value is on the stack.
    queue->push_back({&location, &resultRegisters, location.kind});
    location.kind = LocNone;
    resultRegisters = 0;
    Emit(code, MnPUSH, file, line, {RegOperand(OpReg32, reg)});
    return true;
}

bool RestoreSpilledRegisters(SpillQueue& queue, uint32_t busy, InstrList& code, uint32_t file,
                             uint32_t line, ValueLocation* otherLocation,
                             uint32_t* otherRegisters, uint32_t bits) {
    uint32_t inUse = otherLocation && otherRegisters ? *otherRegisters : 0;
    while (!queue.empty()) {
        SpillEntry& entry = queue.back();
        entry.location->kind = entry.kind;
        uint8_t reg = PickFreeRegister(inUse | busy, bits);
        if (!reg) {
            if (!otherLocation || !otherRegisters) return false;
            // Without a queue only a fold can succeed, and only once: afterwards the other operand
            // has a single register, so a second try returns false and the loop ends.
            if (!SpillOperand(*otherLocation, nullptr, file, line, code, *otherRegisters))
                return false;
            inUse = *otherRegisters;
            continue;
        }
        if (entry.location->base)
            entry.location->base = reg;
        else
            entry.location->index = reg;
        Emit(code, MnPOP, file, line, {RegOperand(OpReg32, reg)});
        *entry.resultRegisters = reg;
        queue.pop_back();
    }
    return true;
}

void EmitBitFieldLoad(const ValueLocation& location, uint32_t file, uint32_t line, uint8_t reg,
                      const SymbolRecord& field, InstrList& code) {
    uint32_t mask = BitFieldMask(field);
    int32_t width = GetBitFieldWidth(field.type);
    uint32_t below = BitsBelow(mask), above = BitsAbove(mask);
    Emit(code, MnMOV, file, line, {RegOperand(OpReg32, reg), MemOperand(OpMem32, location)});
    if (width < 0 && width > -32) {
        Emit(code, MnAND, file, line, {RegOperand(OpReg32, reg), ImmOperand(OpImm32, mask)});
        if (below > 0) EmitShift(code, MnSHR, reg, below, file, line);
    } else if (width >= 0) {
        // For mask 0x70, `above` is 25 and `below` is 4: a unit of 0x50 shifted left by 25 gives
        // 0xA0000000, and SAR by 29 gives -3.
        if (above > 0) EmitShift(code, MnSHL, reg, above, file, line);
        if (above + below > 0) EmitShift(code, MnSAR, reg, above + below, file, line);
    }
}

// `reg` changes before the unit is accessed, so it must not be part of the address in `location`.
// Masking drops bits that do not fit: constant 9 under mask 0x70 becomes 0x90, then 0x10, and the
// neighbouring bits survive.
void EmitBitFieldStore(const SymbolRecord& field, const ValueLocation& location, uint8_t reg,
                       uint32_t constant, InstrList& code, uint32_t file, uint32_t line) {
    uint32_t mask = BitFieldMask(field);
    uint32_t below = BitsBelow(mask);
    if (reg) {
        if (below > 0) EmitShift(code, MnSHL, reg, below, file, line);
        Emit(code, MnAND, file, line, {RegOperand(OpReg32, reg), ImmOperand(OpImm32, mask)});
    }
    Emit(code, MnAND, file, line, {MemOperand(OpMem32, location), ImmOperand(OpImm32, ~mask)});
    if (reg)
        Emit(code, MnOR, file, line, {MemOperand(OpMem32, location), RegOperand(OpReg32, reg)});
    else
        Emit(code, MnOR, file, line,
             {MemOperand(OpMem32, location), ImmOperand(OpImm32, (constant << below) & mask)});
}

void EmitBitFieldExtend(int32_t width, uint8_t reg, uint32_t file, InstrList& code,
                        uint32_t line) {
    if (width > 0) {
        EmitShift(code, MnSHL, reg, 32 - uint32_t(width), file, line);
        EmitShift(code, MnSAR, reg, 32 - uint32_t(width), file, line);
        return;
    }
    uint32_t size = uint32_t(-width);
    // Sizes 0 and 32 get the full mask on their own, since a C++ shift by 32 is undefined. A width
    // of -3 gives the mask 7.
    uint32_t mask = size == 0 || size >= 32 ? 0xFFFFFFFFu : 0xFFFFFFFFu >> (32 - size);
    Emit(code, MnAND, file, line, {RegOperand(OpReg32, reg), ImmOperand(OpImm32, mask)});
}
