// | ^ & (two operands), ~, << >>, * (two operands), / and %: new values from
// integer, bool, bit-field and floating operands.
#include "codegen/codegen_state.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/operator_support.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"

namespace {

bool IsBool(const TypeDesc& type) { return GetBasicTypeCode(type) == KindBool; }

// Anything other than | and ^ becomes AND, so callers must pass only the three bitwise codes.
uint32_t BitwiseOpcode(uint32_t code) {
    return code == OpBitOr ? MnOR : code == OpBitXor ? MnXOR : MnAND;
}

bool GenerateBitwise(ExprGen& g, uint32_t opcode) {
    uint32_t bits = OperandBits(g.node.type);
    GeneratedOperand a, b;
    if (!GenerateIntegerOperands(g, a, b, bits) ||
        !EmitIntegerOperation(g, a, b, opcode, bits, true))
        return false;
    if (IsBool(g.node.type))
        g.result = FlagsLocation(CondNotEqual);  // the operation's flags are the truth value
    else
        FinishIntegerResult(g);
    return true;
}

// ~x: NOT in the operand's own register.
bool GenerateComplement(ExprGen& g) {
    GeneratedOperand a;
    return GenerateSingleOperand(g, a) && EmitUnaryInPlace(g, a, MnNOT);
}

bool GenerateShift(ExprGen& g) {
    uint32_t bits = OperandBits(g.node.type);
    const ExprNode& left = g.node.children[0];
    GeneratedOperand a, b;
    // Both operands are generated before the value is prepared, so its register must avoid those
    // the count still occupies.
    if (!GenerateOperandPair(g, left, g.node.children[1], a, b) ||
        !PrepareIntegerOperand(g, a, g.busy | b.resultRegisters | RegECX, left, bits))
        return false;
    // The value stays out of ECX when the count needs CL.
    bool needsCl = !IsPlainConstant(b.where);
    uint32_t avoid = g.busy | b.resultRegisters | (needsCl ? RegECX : 0);
    // The value may already have been generated in ECX. It is moved out before the count is loaded
    // into CL, which would destroy it.
    if (needsCl && a.where.kind == LocRegister && a.where.base == RegECX) {
        uint8_t reg = TakeRegister(g, avoid, bits);
        if (!reg) return false;
        LoadRegister(g, g.code, reg, a.where, bits);
        a.where = RegisterLocation(reg);
        a.resultRegisters = reg;
    }
    // The shift overwrites its operand, so the value needs a register that this expression may
    // change.
    if (!OwnRegister(g, a, avoid, bits)) return false;
    AsmOperand count = ShiftCountOperand(g, b, g.node.children[1]);
    // SAR copies the sign bit, so a signed -8 >> 1 gives -4; SHR fills with zeros for unsigned
    // types.
    uint32_t opcode = g.node.value.u32 == OpShl ? MnSHL : IsUnsignedType(g.node.type) ? MnSHR : MnSAR;
    EmitAt(g, g.code, opcode, {RegOperand(RegKind(bits), a.where.base), count});
    g.result = a.where;
    FinishIntegerResult(g);
    return true;
}

// A 32-bit source for IMUL of a byte value: the low byte of a product depends
// only on the low bytes of its factors, so registers are used whole.
bool WidenedFactor(ExprGen& g, GeneratedOperand& factor, uint32_t busy) {
    // Only a factor in memory needs loading: a 32-bit read there would take in three bytes beyond
    // the operand.
    if (factor.where.kind != LocMemory) return true;
    uint8_t reg = TakeRegister(g, busy, 32);
    if (!reg) return false;
    // Zero extension serves signed bytes too. For -1 * 3 the register holds 255, the product is
    // 765 or 0x2FD, and its low byte 0xFD is -3.
    EmitAt(g, g.code, MnMOVZX, {RegOperand(OpReg32, reg), MemOperand(OpMem8, factor.where)});
    factor.where = RegisterLocation(reg);
    factor.resultRegisters = reg;
    return true;
}

// Products of every integer type with two-operand IMUL: the low half of the
// product is the same for signed and unsigned factors, so EAX and EDX stay free.
bool GenerateIntegerProduct(ExprGen& g) {
    uint32_t bits = OperandBits(g.node.type);
    GeneratedOperand a, b;
    if (!GenerateIntegerOperands(g, a, b, bits)) return false;
    auto owned = [](const GeneratedOperand& o) {
        return o.where.kind == LocRegister && IsOwnedRegister(o.where.base);
    };
    GeneratedOperand* d = &a;
    GeneratedOperand* s = &b;
    // Multiplication commutes, so the factor whose register may be overwritten becomes the
    // destination, which saves a copy.
    if (!owned(a) && owned(b)) std::swap(d, s);
    if (!OwnRegister(g, *d, g.busy | s->resultRegisters, bits)) return false;
    uint8_t reg = d->where.base;
    // Two-operand IMUL has no byte form, so bytes are multiplied at 32 bits.
    uint32_t width = bits == 16 ? 16 : 32;
    if (bits == 8 && !WidenedFactor(g, *s, g.busy | reg)) return false;
    AsmOperand dest = RegOperand(RegKind(width), reg);
    // A constant or an address needs the three-operand form of IMUL, with the destination repeated
    // as the first factor.
    if (s->where.kind == LocAddress)
        EmitAt(g, g.code, MnIMUL, {dest, dest, ImmOperand(ImmKind(width), s->where.value.u32, s->where.target)});
    else
        EmitAt(g, g.code, MnIMUL, {dest, SourceOf(s->where, width)});
    g.result = RegisterLocation(reg);
    FinishIntegerResult(g);
    return true;
}

bool GenerateFloatOperation(ExprGen& g, uint32_t onLeft, uint32_t onRight, uint32_t popped) {
    GeneratedOperand a, b;
    if (!GenerateOperandPair(g, g.node.children[0], g.node.children[1], a, b)) return false;
    EmitFloatOperation(g, a, b, onLeft, onRight, popped);
    return true;
}

bool GenerateProduct(ExprGen& g) {
    // For values of 0 and 1 the product equals the AND, and the result can stay in the flags.
    if (IsBool(g.node.type)) return GenerateBitwise(g, MnAND);
    if (IsFloatingType(g.node.type)) return GenerateFloatOperation(g, MnFMUL, MnFMUL, MnFMULP);
    return GenerateIntegerProduct(g);
}

bool GenerateQuotient(ExprGen& g, bool remainder) {
    if (IsFloatingType(g.node.type)) {
        if (remainder) return false;
        // Division does not commute, so a reversed opcode is passed for operands in the opposite
        // order: 6 / 3 is 2, but 3 / 6 is 0.5. The product passes FMUL for both.
        return GenerateFloatOperation(g, MnFDIV, MnFDIVR, MnFDIVP);
    }
    uint32_t bits = OperandBits(g.node.type);
    GeneratedOperand a, b;
    // Signedness changes the quotient: 0xFFFFFFFE / 2 is 0x7FFFFFFF unsigned but -1 signed.
    if (!GenerateIntegerOperands(g, a, b, bits) ||
        !EmitDivision(g, a, b, bits, IsUnsignedType(g.node.type), remainder))
        return false;
    FinishIntegerResult(g);
    return true;
}

}  // namespace

// Returns false for a code it does not handle or when an operand is absent.
bool GenerateBitwiseShiftMultiplicative(ExprGen& g) {
    uint32_t code = g.node.value.u32;
    if (code == OpBitNot) return GenerateComplement(g);
    // ~ has one operand and is handled above. A one-operand * is a dereference with the same code
    // as the product, and this check keeps it out.
    if (g.node.children.size() < 2) return false;
    switch (code) {
    case OpBitOr: case OpBitXor: case OpBitAnd: return GenerateBitwise(g, BitwiseOpcode(code));
    case OpShl: case OpShr: return GenerateShift(g);
    case OpMul: return GenerateProduct(g);
    case OpDiv: return GenerateQuotient(g, false);
    case OpMod: return GenerateQuotient(g, true);
    default: return false;
    }
}
