// = and the compound assignments, ++ and --: stores of scalars into memory,
// directly where x86 allows it, with results a chained assignment can reuse.
// Bit-field targets are stored with the field sequences and read back, so the
// result is the value the field holds.
#include <algorithm>

#include "codegen/codegen_state.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/operator_support.h"
#include "codegen/registers.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

bool IsBool(const TypeDesc& type) { return GetBasicTypeCode(type) == KindBool; }

// Takes the location by value, so the caller's copy keeps its displacement. The floating copies
// use it to reach the second word of a double at offset 4.
ValueLocation Above(ValueLocation where, int32_t bytes) {
    where.value.i32 += bytes;
    return where;
}

// Stores `reg` into the field and reads the field back into it.
void StoreFieldAndReload(ExprGen& g, const SymbolRecord& field, const ValueLocation& target,
                         uint8_t reg) {
    // The store must come first: the reload then yields the value cut to the field's width.
    // Storing 9 into an unsigned 3-bit field leaves 1, and `reg` ends up holding 1, not 9.
    EmitBitFieldStore(field, target, reg, 0, g.code, g.node.file, g.node.line);
    EmitBitFieldLoad(target, g.node.file, g.node.line, reg, field, g.code);
    g.result = RegisterLocation(reg);
}

// A constant is stored as an immediate, with register 0 passed to say that no register holds the
// value. Any other source goes through a register. On both paths the result is the register that
// received the reload.
bool AssignBitField(ExprGen& g, const SymbolRecord& field, GeneratedOperand& l,
                    GeneratedOperand& r, const ExprNode& right) {
    if (IsPlainConstant(r.where)) {
        EmitBitFieldStore(field, l.where, 0, r.where.value.u32, g.code, g.node.file, g.node.line);
        // The register serves only the read-back. It must avoid the target's address registers,
        // because the load after the store still addresses through them.
        uint8_t reg = TakeRegister(g, g.busy | l.resultRegisters, 32);
        if (!reg) return false;
        EmitBitFieldLoad(l.where, g.node.file, g.node.line, reg, field, g.code);
        g.result = RegisterLocation(reg);
        return true;
    }
    // The reload overwrites the source register, so the value must sit in one this expression
    // owns. A register that belongs to something else would lose its contents.
    if (!PrepareIntegerOperand(g, r, g.busy | l.resultRegisters, right, 32) ||
        !OwnRegister(g, r, g.busy | l.resultRegisters, 32))
        return false;
    StoreFieldAndReload(g, field, l.where, r.where.base);
    return true;
}

// Chooses by where the source already is: on the x87 stack, a constant, or in memory. The last two
// move raw bits in 32-bit words and never touch the x87 stack.
bool AssignFloating(ExprGen& g, GeneratedOperand& l, GeneratedOperand& r) {
    bool single = GetBasicTypeCode(g.node.type) == KindFloat;
    uint32_t memory = single ? OpMem32 : OpMem64;
    if (r.where.kind == LocFloatStack) {
        // A discarded result has to be popped, or the x87 stack would grow with each such
        // statement. FST stores without popping, so an enclosing assignment can take the value
        // from the stack.
        bool discard = g.mode == EvalDiscard;
        EmitAt(g, g.code, discard ? MnFSTP : MnFST, {MemOperand(memory, l.where)});
        g.result = discard ? ValueLocation() : r.where;
        return true;
    }
    uint32_t words = single ? 1 : 2;
    if (IsPlainConstant(r.where)) {
        // The low word goes to the lower address. The double 1.0 has the bits 0x3FF0000000000000,
        // so 0 is written at offset 0 and 0x3FF00000 at offset 4.
        for (uint32_t k = 0; k < words; ++k)
            EmitAt(g, g.code, MnMOV, {MemOperand(OpMem32, Above(l.where, int32_t(4 * k))),
                                      ImmOperand(OpImm32, uint32_t(r.where.value.bits >> (32 * k)))});
        g.result = r.where;
        return true;
    }
    // x86 MOV cannot copy memory to memory, so each word passes through one integer register. The
    // register must avoid both operands' address registers, since the second word of a double is
    // still addressed through them.
    uint8_t reg = TakeRegister(g, g.busy | l.resultRegisters | r.resultRegisters, 32);
    if (!reg) return false;
    for (uint32_t k = 0; k < words; ++k) {
        EmitAt(g, g.code, MnMOV, {RegOperand(OpReg32, reg), MemOperand(OpMem32, Above(r.where, int32_t(4 * k)))});
        EmitAt(g, g.code, MnMOV, {MemOperand(OpMem32, Above(l.where, int32_t(4 * k))), RegOperand(OpReg32, reg)});
    }
    // The register holds only the last word copied, so the target in memory is the one complete
    // copy of the value.
    g.result = l.where;
    return true;
}

// The bit-field test comes before the type tests, because a field shares its storage with
// neighbours and a plain MOV would overwrite them. A target that is not in memory is refused.
bool GenerateAssignment(ExprGen& g) {
    const ExprNode& left = g.node.children[0];
    const ExprNode& right = g.node.children[1];
    GeneratedOperand l, r;
    if (!GenerateOperandPair(g, left, right, l, r) || l.where.kind != LocMemory) return false;
    if (const SymbolRecord* field = BitFieldOf(left)) return AssignBitField(g, *field, l, r, right);
    if (IsFloatingType(g.node.type)) return AssignFloating(g, l, r);
    uint32_t bits = IsPointerType(g.node.type) ? 32 : OperandBits(g.node.type);
    // SETcc writes the truth value straight to memory and leaves the flags as they were, so the
    // same condition is still valid as the result.
    if (r.where.kind == LocFlags) {
        EmitAt(g, g.code, SetOpcodeOf(ConditionCode(r.where.value.u32)), {MemOperand(OpMem8, l.where)});
        g.result = r.where;
        return true;
    }
    if (!PrepareIntegerOperand(g, r, g.busy | l.resultRegisters, right, bits)) return false;
    // MOV takes at most one memory operand, so a source still in memory is loaded first.
    if (r.where.kind == LocMemory && !OwnRegister(g, r, g.busy | l.resultRegisters, bits))
        return false;
    EmitAt(g, g.code, MnMOV, {MemOperand(MemKind(bits), l.where), SourceOf(r.where, bits)});
    // The result is the source register or immediate, not the target, so in a = b = 5 the outer
    // store uses 5 again without reading b.
    g.result = r.where;
    return true;
}

// Only the right shift depends on signedness: SAR turns -8 >> 1 into -4, where SHR would shift in
// a zero. Codes without a case fall through to OR, so a new compound operator needs its own case
// here.
uint32_t CompoundOpcode(uint32_t code, bool isUnsigned) {
    switch (code) {
    case OpAddAssign: return MnADD;
    case OpSubAssign: return MnSUB;
    case OpShlAssign: return MnSHL;
    case OpShrAssign: return isUnsigned ? MnSHR : MnSAR;
    case OpAndAssign: return MnAND;
    case OpXorAssign: return MnXOR;
    default: return MnOR;
    }
}

bool IsShift(uint32_t code) { return code == OpShlAssign || code == OpShrAssign; }

// A target addressed through ECX is moved to another register when the
// count of a shift needs CL.
bool KeepTargetOffEcx(ExprGen& g, GeneratedOperand& l, const GeneratedOperand& count) {
    // A constant count is encoded in the instruction and leaves ECX alone, so the target can stay
    // where it is.
    if (IsPlainConstant(count.where) || !(l.resultRegisters & RegECX)) return true;
    // The new base must avoid ECX as well as the count's own registers, because the count has not
    // been read yet.
    uint8_t reg = TakeRegister(g, g.busy | RegECX | count.resultRegisters, 32);
    if (!reg) return false;
    EmitAt(g, g.code, MnLEA, {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, l.where)});
    // The address is now fully computed in `reg`, so the location becomes displacement 0 from that
    // register. The register set is updated with it, so that later picks do not overwrite the new
    // base.
    l.where = FrameSlot(0);
    l.where.base = reg;
    l.resultRegisters = reg;
    return true;
}

// The source of a compound operation: an immediate or a register.
bool CompoundSource(ExprGen& g, GeneratedOperand& r, const ExprNode& right, uint32_t busy,
                    uint32_t bits, AsmOperand& source) {
    if (!PrepareIntegerOperand(g, r, busy, right, bits)) return false;
    if (r.where.kind == LocMemory && !OwnRegister(g, r, busy, bits)) return false;
    source = SourceOf(r.where, bits);
    return true;
}

// Loads the field into a register, applies the operation there, then stores and reloads it. Memory
// operations cannot work on a field directly because its bits share a word with others.
bool CompoundBitField(ExprGen& g, const SymbolRecord& field, GeneratedOperand& l,
                      GeneratedOperand& r, uint32_t opcode) {
    const ExprNode& right = g.node.children[1];
    bool shift = IsShift(g.node.value.u32);
    uint32_t avoid = g.busy | l.resultRegisters | r.resultRegisters | (shift ? RegECX : 0);
    if (shift && !KeepTargetOffEcx(g, l, r)) return false;
    // KeepTargetOffEcx may just have moved the target to a new base, which `avoid` was computed
    // too early to contain, so the target's registers are added again.
    uint8_t reg = TakeRegister(g, avoid | l.resultRegisters, 32);
    if (!reg) return false;
    EmitBitFieldLoad(l.where, g.node.file, g.node.line, reg, field, g.code);
    AsmOperand source;
    if (shift)
        source = ShiftCountOperand(g, r, right);
    else if (!CompoundSource(g, r, right, g.busy | reg | l.resultRegisters, 32, source))
        return false;
    EmitAt(g, g.code, opcode, {RegOperand(OpReg32, reg), source});
    StoreFieldAndReload(g, field, l.where, reg);
    return true;
}

bool CompoundFloating(ExprGen& g, GeneratedOperand& l, GeneratedOperand& r) {
    const TypeDesc& type = g.node.type;
    uint32_t code = g.node.value.u32;
    if (code != OpAddAssign && code != OpSubAssign) return false;
    PushFloat(g, g.code, r, type, 0);
    AsmOperand target = FloatSourceOf(l.where, type);
    // With the right operand in ST0, FSUBR computes memory minus ST0. For a target of 5 and an
    // operand of 2 it gives 3, where FSUB would give -3.
    EmitAt(g, g.code, code == OpAddAssign ? MnFADD : MnFSUBR, {target});
    bool discard = g.mode == EvalDiscard;
    EmitAt(g, g.code, discard ? MnFSTP : MnFST, {target});
    g.result = discard ? ValueLocation() : r.where;
    return true;
}

bool GenerateCompoundAssignment(ExprGen& g) {
    const ExprNode& left = g.node.children[0];
    const ExprNode& right = g.node.children[1];
    GeneratedOperand l, r;
    if (!GenerateOperandPair(g, left, right, l, r) || l.where.kind != LocMemory) return false;
    const TypeDesc& type = g.node.type;
    uint32_t code = g.node.value.u32;
    uint32_t opcode = CompoundOpcode(code, IsUnsignedType(type));
    if (const SymbolRecord* field = BitFieldOf(left)) return CompoundBitField(g, *field, l, r, opcode);
    if (IsFloatingType(type)) return CompoundFloating(g, l, r);
    uint32_t busy = g.busy | l.resultRegisters;
    AsmOperand source;
    if (IsPointerType(type)) {
        // Pointer steps are scaled by the pointee size: p += 3 on 4-byte elements adds 12. A
        // constant is scaled here at compile time, and -1 wraps to 0xFFFFFFFC, which adds as -4.
        uint32_t s = PointeeSize(type);
        if (IsPlainConstant(r.where)) {
            source = ImmOperand(OpImm32, r.where.value.u32 * s);
        } else {
            uint8_t reg = TakeRegister(g, busy, 32);
            if (!reg) return false;
            // The index is widened by its own type's signedness, not the pointer's, so a signed
            // char of -1 still moves the pointer backwards.
            LoadExtended(g, g.code, reg, r.where, OperandBits(right.type), IsUnsignedType(right.type));
            if (s != 1)
                EmitAt(g, g.code, MnIMUL, {RegOperand(OpReg32, reg), RegOperand(OpReg32, reg),
                                           ImmOperand(OpImm32, s)});
            source = RegOperand(OpReg32, reg);
        }
        EmitAt(g, g.code, opcode, {MemOperand(OpMem32, l.where), source});
        g.result = l.where;
        return true;
    }
    uint32_t bits = OperandBits(type);
    bool shift = IsShift(code);
    if (shift) {
        // The target has to leave ECX before the count is put into CL, or its address would be
        // lost.
        if (!KeepTargetOffEcx(g, l, r)) return false;
        source = ShiftCountOperand(g, r, right);
    } else if (!CompoundSource(g, r, right, busy, bits, source)) {
        return false;
    }
    AsmOperand target = MemOperand(MemKind(bits), l.where);
    EmitAt(g, g.code, opcode, {target, source});
    // A bool must end up as 0 or 1. Adding true to true leaves 2 in the byte; the nonzero result
    // clears ZF and SETNE writes 1.
    if (IsBool(type)) {
        // A shift by zero leaves the flags unchanged, so they cannot be relied on and the byte is
        // compared explicitly.
        if (shift) EmitAt(g, g.code, MnCMP, {target, ImmOperand(OpImm8, 0)});
        EmitAt(g, g.code, MnSETNE, {target});
    }
    g.result = l.where;
    return true;
}

// The old value is loaded first and 1 above it, so ST0 is 1 and ST1 the old value. Without a
// postfix value both are consumed and the result set by GenerateStep stands.
bool StepFloating(ExprGen& g, GeneratedOperand& l, bool increment, bool postfixValue) {
    AsmOperand target = FloatSourceOf(l.where, g.node.type);
    EmitAt(g, g.code, MnFLD, {target});
    EmitAt(g, g.code, MnFLD1);
    g.x87Depth = std::max(g.x87Depth, 2u);
    if (postfixValue) {
        // The new value replaces the 1 in ST0, and FSUBR forms ST1 minus ST0, the old value less
        // 1. The FSTP then pops it into memory and leaves the old value on top as the result.
        EmitAt(g, g.code, increment ? MnFADD : MnFSUBR, {StackRegister(0), StackRegister(1)});
        EmitAt(g, g.code, MnFSTP, {target});
        g.result = ValueLocation();
        g.result.kind = LocFloatStack;
        return true;
    }
    EmitAt(g, g.code, increment ? MnFADDP : MnFSUBP);
    EmitAt(g, g.code, MnFSTP, {target});
    return true;
}

bool StepBitField(ExprGen& g, const SymbolRecord& field, GeneratedOperand& l, bool increment,
                  bool postfixValue) {
    uint8_t reg = TakeRegister(g, g.busy | l.resultRegisters, 32);
    if (!reg) return false;
    AsmOperand r = RegOperand(OpReg32, reg);
    EmitBitFieldLoad(l.where, g.node.file, g.node.line, reg, field, g.code);
    EmitAt(g, g.code, increment ? MnINC : MnDEC, {r});
    // This also makes `reg` the result, so the undo step below changes the result's value in place
    // without a new location.
    StoreFieldAndReload(g, field, l.where, reg);
    if (postfixValue) {
        // The old value: the step undone and brought back to the field's range.
        EmitAt(g, g.code, increment ? MnDEC : MnINC, {r});
        // For an unsigned 3-bit field holding 7, the increment stores 0 and reloads 0; undoing it
        // gives 0xFFFFFFFF, and cutting that to 3 bits restores 7.
        EmitBitFieldExtend(GetBitFieldWidth(field.type), reg, g.node.file, g.code, g.node.line);
    }
    return true;
}

bool GenerateStep(ExprGen& g) {
    if (g.node.children.empty()) return false;
    const ExprNode& child = g.node.children[0];
    GeneratedOperand l;
    if (!GenerateSingleOperand(g, l) || l.where.kind != LocMemory) return false;
    bool increment = g.node.value.u32 == OpIncrement;
    bool prefix = g.node.lvalue != 0;
    // The old value is copied only when something reads it; a discarded postfix step costs the
    // same as a prefix one.
    bool postfixValue = !prefix && g.mode != EvalDiscard;
    // A prefix step yields the target itself. The bit-field and postfix paths replace this
    // default.
    g.result = prefix ? l.where : ValueLocation();
    const TypeDesc& type = child.type;
    if (const SymbolRecord* field = BitFieldOf(child))
        return StepBitField(g, *field, l, increment, postfixValue);
    if (IsFloatingType(type)) return StepFloating(g, l, increment, postfixValue);
    bool pointer = IsPointerType(type);
    uint32_t s = pointer ? PointeeSize(type) : 1;
    uint32_t bits = pointer ? 32 : OperandBits(type);
    AsmOperand target = MemOperand(MemKind(bits), l.where);
    if (postfixValue) {
        uint8_t reg = TakeRegister(g, g.busy | l.resultRegisters, bits == 8 ? 8 : 32);
        if (!reg) return false;
        // The copy must precede the step, which changes memory directly.
        EmitAt(g, g.code, MnMOV, {RegOperand(RegKind(bits), reg), target});
        g.result = RegisterLocation(reg);
    }
    if (s == 1)
        EmitAt(g, g.code, increment ? MnINC : MnDEC, {target});
    else
        EmitAt(g, g.code, increment ? MnADD : MnSUB, {target, ImmOperand(OpImm32, s)});
    // Incrementing true leaves 2 and decrementing false leaves 0xFF; both are nonzero and become
    // 1.
    if (IsBool(type)) {
        EmitAt(g, g.code, MnCMP, {target, ImmOperand(OpImm8, 0)});
        EmitAt(g, g.code, MnSETNE, {target});
    }
    return true;
}

}  // namespace

// Steps have a single operand, so they are dispatched before the check for two children.
bool GenerateAssignmentIncrement(ExprGen& g) {
    uint32_t code = g.node.value.u32;
    if (code == OpIncrement || code == OpDecrement) return GenerateStep(g);
    if (g.node.children.size() < 2) return false;
    return code == OpAssign ? GenerateAssignment(g) : GenerateCompoundAssignment(g);
}
