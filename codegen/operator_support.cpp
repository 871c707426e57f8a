/*
 * Turns operand locations into x86 operands and emits the shared instruction sequences for
 * integer, shift, floating-point and division operators. An operand arrives as a location
 * (register, memory, address or constant, flags, x87 stack) and is first brought into a form the
 * instruction accepts, then combined, and the outcome is left in g.result. Registers are single
 * bits in a mask, so busy sets are built with OR and 0 means none. Operand code must already be in
 * g.code before the preparing helpers run, because they append their loads there. Register
 * shortage is reported by returning false or 0.
 */
#include "codegen/operator_support.h"

#include <algorithm>
#include <cstring>

#include "codegen/codegen_state.h"
#include "codegen/instr_builders.h"
#include "codegen/literal_pools.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

// In 32-bit code just these four registers have a low-byte name; ESI, EDI, EBP and ESP do not.
bool ByteCapable(uint8_t reg) { return reg & (RegEAX | RegEBX | RegECX | RegEDX); }

// Widens a constant at compile time. The byte 0xFF becomes 255 when unsigned and 0xFFFFFFFF when
// signed.
uint32_t ExtendedConstant(const ValueLocation& where, uint32_t bits, bool isUnsigned) {
    switch (bits) {
    case 8: return isUnsigned ? uint32_t(where.value.u8) : uint32_t(int32_t(int8_t(where.value.u8)));
    case 16: return isUnsigned ? uint32_t(uint16_t(where.value.u32))
                               : uint32_t(int32_t(int16_t(where.value.u32)));
    default: return where.value.u32;
    }
}

}  // namespace

uint32_t OperandBits(const TypeDesc& type) {
    switch (GetBasicTypeCode(type)) {
    case KindBool: case KindChar: case KindUnsignedChar: return 8;
    case KindShort: case KindUnsignedShort: return 16;
    default: return 32;
    }
}

// Case 0 covers types without a basic code: pointers and arrays compare as unsigned, and a
// negative bit-field width marks an unsigned field.
bool IsUnsignedType(const TypeDesc& type) {
    switch (GetBasicTypeCode(type)) {
    case KindBool: case KindUnsignedChar: case KindUnsignedShort: case KindUnsignedInt:
    case KindUnsignedLong: return true;
    case 0: return IsPointerType(type) || GetBitFieldWidth(type) < 0;
    default: return false;
    }
}

bool IsFloatingType(const TypeDesc& type) {
    uint32_t basic = GetBasicTypeCode(type);
    return basic == KindFloat || basic == KindDouble;
}

// Leading const and volatile are passed over, and the first other modifier decides. A function
// type or a type with no such modifier is not a pointer.
bool IsPointerType(const TypeDesc& type) {
    for (const TypeModifier& m : type.modifiers) {
        if (m.kind == ModConst || m.kind == ModVolatile) continue;
        return m.kind == ModPointer || m.kind == ModArray;
    }
    return false;
}

// Works on a copy: strips the pointer's own qualifiers, one pointer or array level, and then the
// qualifiers of what it points to. A size of 0 is returned as 1, so the result can be used as a
// scale or a divisor.
uint32_t PointeeSize(const TypeDesc& type) {
    TypeDesc pointee = type;
    auto& mods = pointee.modifiers;
    while (!mods.empty() && (mods.front().kind == ModConst || mods.front().kind == ModVolatile))
        mods.erase(mods.begin());
    if (!mods.empty()) mods.erase(mods.begin());
    while (!mods.empty() && (mods.front().kind == ModConst || mods.front().kind == ModVolatile))
        mods.erase(mods.begin());
    uint32_t size = SizeOfType(pointee, true);
    return size ? size : 1;
}

// Gives the field's symbol only for nodes that name the field directly. Other expressions of
// bit-field type yield null, as their value is no longer packed in its storage.
const SymbolRecord* BitFieldOf(const ExprNode& node) {
    if (!GetBitFieldWidth(node.type)) return nullptr;
    if (node.valueClass == ValueMemberSelection) return node.value.symbol;
    if (node.valueClass == ValueNamed) return node.value.symbol;
    return nullptr;
}

uint32_t RegKind(uint32_t bits) { return bits == 8 ? OpReg8 : bits == 16 ? OpReg16 : OpReg32; }
uint32_t MemKind(uint32_t bits) { return bits == 8 ? OpMem8 : bits == 16 ? OpMem16 : OpMem32; }
uint32_t ImmKind(uint32_t bits) { return bits == 8 ? OpImm8 : bits == 16 ? OpImm16 : OpImm32; }

// Tells whether generated code may overwrite the register. EBP and ESP hold the frame and the
// stack, and EBX is reserved while the current function has a this pointer.
bool IsOwnedRegister(uint8_t reg) {
    return reg && reg != RegEBP && reg != RegESP &&
           !(reg == RegEBX && FunctionCodegen.CurrentFunctionHasThis);
}

// Anything but a register or memory becomes an immediate, so flags and addresses that involve
// registers must be loaded first. The value is cut to the operand width: -1 as a byte is 0xFF. The
// target is kept so that a symbol's address stays relocatable.
AsmOperand SourceOf(const ValueLocation& where, uint32_t bits) {
    switch (where.kind) {
    case LocRegister: return RegOperand(RegKind(bits), where.base);
    case LocMemory: return MemOperand(MemKind(bits), where);
    default: {
        uint32_t value = where.value.u32;
        if (bits == 8) value &= 0xFF;
        if (bits == 16) value &= 0xFFFF;
        return ImmOperand(ImmKind(bits), value, where.target);
    }
    }
}

ValueLocation RegisterLocation(uint8_t reg) {
    ValueLocation where;
    where.kind = LocRegister;
    where.base = reg;
    return where;
}

// The value lives in the processor flags, so it must be consumed before another instruction
// changes them.
ValueLocation FlagsLocation(ConditionCode code) {
    ValueLocation where;
    where.kind = LocFlags;
    where.value.u32 = code;
    return where;
}

ValueLocation FrameSlot(int32_t displacement) {
    ValueLocation where;
    where.kind = LocMemory;
    where.base = RegEBP;
    where.value.i32 = displacement;
    return where;
}

// The target must be empty too: the address of a symbol is not a number known at this point.
bool IsPlainConstant(const ValueLocation& where) {
    return where.kind == LocAddress && !where.base && !where.index && !where.target;
}

void EmitAt(ExprGen& g, InstrList& code, uint32_t opcode,
            std::initializer_list<AsmOperand> operands) {
    Emit(code, opcode, g.node.file, g.node.line, operands);
}

// Returns 0 when nothing is free, which also leaves usedRegisters unchanged. EBX is withheld in
// functions with a this pointer, even if the caller did not list it as busy.
uint8_t TakeRegister(ExprGen& g, uint32_t busy, uint32_t bits) {
    if (FunctionCodegen.CurrentFunctionHasThis) busy |= RegEBX;
    uint8_t reg = PickFreeRegister(busy, bits);
    g.usedRegisters |= reg;
    return reg;
}

void LoadRegister(ExprGen& g, InstrList& code, uint8_t reg, const ValueLocation& where,
                  uint32_t bits, const SymbolRecord* field) {
    switch (where.kind) {
    // An address built from registers has to be computed with LEA; one without is an immediate.
    case LocAddress:
        if (where.base || where.index)
            EmitAt(g, code, MnLEA, {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, where)});
        else
            EmitAt(g, code, MnMOV, {RegOperand(RegKind(bits), reg), SourceOf(where, bits)});
        break;
    case LocMemory:
        if (field)
            EmitBitFieldLoad(where, g.node.file, g.node.line, reg, *field, code);
        else
            EmitAt(g, code, MnMOV, {RegOperand(RegKind(bits), reg), SourceOf(where, bits)});
        break;
    case LocRegister:
        // The whole register: ESI and EDI have no byte form.
        if (where.base != reg)
            EmitAt(g, code, MnMOV, {RegOperand(OpReg32, reg), RegOperand(OpReg32, where.base)});
        break;
    case LocFlags:
        // SETcc writes just the low byte, so the register must have a byte form and its upper 24
        // bits keep their old contents.
        EmitAt(g, code, SetOpcodeOf(ConditionCode(where.value.u32)), {RegOperand(OpReg8, reg)});
        break;
    default: break;
    }
}

// Fills all 32 bits of the register from a narrower operand. Constants are extended at compile
// time, and computed addresses and 32-bit operands need no extension.
void LoadExtended(ExprGen& g, InstrList& code, uint8_t reg, const ValueLocation& where,
                  uint32_t bits, bool isUnsigned) {
    uint32_t extend = isUnsigned ? MnMOVZX : MnMOVSX;
    AsmOperand r32 = RegOperand(OpReg32, reg);
    if (bits == 32 || where.kind == LocAddress) {
        if (where.kind == LocAddress && !where.base && !where.index)
            EmitAt(g, code, MnMOV, {r32, ImmOperand(OpImm32, ExtendedConstant(where, bits, isUnsigned), where.target)});
        else
            LoadRegister(g, code, reg, where, 32);
        return;
    }
    if (where.kind == LocFlags) {
        LoadRegister(g, code, reg, where, 8);
        // SETcc yields 0 or 1 in the low byte, so zero extension is right for signed types as
        // well.
        EmitAt(g, code, MnMOVZX, {r32, RegOperand(OpReg8, reg)});
        return;
    }
    if (where.kind == LocRegister && bits == 8 && !ByteCapable(where.base)) {
        // No byte form: shift the low byte up and back.
        LoadRegister(g, code, reg, where, 32);
        // For a low byte of 0x80 the left shift gives 0x80000000; SAR then brings back 0xFFFFFF80
        // and SHR brings back 0x80.
        EmitAt(g, code, MnSHL, {r32, ImmOperand(OpImm8, 24)});
        EmitAt(g, code, isUnsigned ? MnSHR : MnSAR, {r32, ImmOperand(OpImm8, 24)});
        return;
    }
    EmitAt(g, code, extend, {r32, SourceOf(where, bits)});
}

// Makes the operand a register that the next instruction may overwrite. One that already qualifies
// is kept without code; otherwise the value is copied, so a variable or the this pointer stays
// intact. The caller lists the other operand's registers in busy.
bool OwnRegister(ExprGen& g, GeneratedOperand& operand, uint32_t busy, uint32_t bits,
                 const SymbolRecord* field) {
    if (operand.where.kind == LocRegister && IsOwnedRegister(operand.where.base) &&
        (bits != 8 || ByteCapable(operand.where.base)))
        return true;
    // Reserved registers used in the address must not be picked as the target. Ordinary ones may
    // be, because a load such as MOV EAX,[EAX+4] reads the address before writing the result.
    uint32_t keep = 0;
    for (uint8_t reg : {operand.where.base, operand.where.index})
        if (reg && !IsOwnedRegister(reg)) keep |= reg;
    uint8_t reg = TakeRegister(g, busy | keep, field ? 32 : bits);
    if (!reg) return false;
    LoadRegister(g, g.code, reg, operand.where, bits, field);
    operand.where = RegisterLocation(reg);
    operand.resultRegisters = reg;
    return true;
}

// Brings an operand into a form SourceOf can express directly. Constants, plain memory and
// suitable registers pass unchanged; flags, bit-fields and computed addresses go to a register. It
// does not make the register overwritable in every case, which is OwnRegister's job.
bool PrepareIntegerOperand(ExprGen& g, GeneratedOperand& operand, uint32_t busy,
                           const ExprNode& node, uint32_t bits) {
    const ValueLocation& w = operand.where;
    if (w.kind == LocFlags) return OwnRegister(g, operand, busy, 8);
    const SymbolRecord* field = BitFieldOf(node);
    if (w.kind == LocMemory && field) return OwnRegister(g, operand, busy, 32, field);
    if (w.kind == LocAddress && (w.base || w.index)) {
        // [r] is the value r itself.
        if (!w.value.u32 && !w.target && (!w.index || (!w.base && w.scale == 1))) {
            // Applies with a zero displacement, no target and a single unscaled register, so no
            // instruction is needed. The register is read out first because w refers to the
            // location replaced on the next line.
            uint8_t reg = w.base ? w.base : w.index;
            operand.where = RegisterLocation(reg);
            operand.resultRegisters = reg;
            return true;
        }
        return OwnRegister(g, operand, busy, 32);
    }
    if (w.kind == LocRegister && bits == 8 && !ByteCapable(w.base))
        return OwnRegister(g, operand, busy, 8);
    return true;
}

// Each operand is prepared with the other's registers busy. The left one goes first, and the right
// one then sees the left's updated registers.
bool GenerateIntegerOperands(ExprGen& g, GeneratedOperand& a, GeneratedOperand& b,
                             uint32_t bits) {
    const ExprNode& left = g.node.children[0];
    const ExprNode& right = g.node.children[1];
    return GenerateOperandPair(g, left, right, a, b) &&
           PrepareIntegerOperand(g, a, g.busy | b.resultRegisters, left, bits) &&
           PrepareIntegerOperand(g, b, g.busy | a.resultRegisters, right, bits);
}

bool GenerateSingleOperand(ExprGen& g, GeneratedOperand& a) {
    if (g.node.children.empty() || !GenerateOperand(g, g.node.children[0], g.busy, EvalValue, 0, a))
        return false;
    SpliceInstrList(g.code, a.code);
    g.usedRegisters |= a.usedRegisters;
    g.x87Depth = std::max(g.x87Depth, a.x87Depth);
    return true;
}

// Works on an owned copy, so the variable read by the operand is not modified. Bit-fields are
// handled at 32 bits, and FinishIntegerResult then narrows the result.
bool EmitUnaryInPlace(ExprGen& g, GeneratedOperand& a, uint32_t opcode) {
    const ExprNode& child = g.node.children[0];
    uint32_t bits = BitFieldOf(child) ? 32 : OperandBits(g.node.type);
    if (!PrepareIntegerOperand(g, a, g.busy, child, bits) || !OwnRegister(g, a, g.busy, bits))
        return false;
    EmitAt(g, g.code, opcode, {RegOperand(RegKind(bits), a.where.base)});
    g.result = a.where;
    FinishIntegerResult(g);
    return true;
}

// Uses the left operand as destination unless only the right one can be overwritten and the
// operation allows exchanging them. The result is the raw register; conversion to bool or a
// bit-field width is not done here.
bool EmitIntegerOperation(ExprGen& g, GeneratedOperand& a, GeneratedOperand& b, uint32_t opcode,
                          uint32_t bits, bool commutative, bool reverseNegates) {
    auto owned = [bits](const GeneratedOperand& o) {
        return o.where.kind == LocRegister && IsOwnedRegister(o.where.base) &&
               (bits != 8 || ByteCapable(o.where.base));
    };
    GeneratedOperand* d = &a;
    GeneratedOperand* s = &b;
    if (!owned(a) && owned(b) && (commutative || reverseNegates)) std::swap(d, s);
    if (!OwnRegister(g, *d, g.busy | s->resultRegisters, bits)) return false;
    uint8_t reg = d->where.base;
    EmitAt(g, g.code, opcode, {RegOperand(RegKind(bits), reg), SourceOf(s->where, bits)});
    // Corrects an exchanged subtraction. For 10 - b with b = 3 in ECX, SUB ECX,10 gives -7 and NEG
    // turns it into 7.
    if (d == &b && !commutative) EmitAt(g, g.code, MnNEG, {RegOperand(RegKind(bits), reg)});
    g.result = RegisterLocation(reg);
    return true;
}

// The caller supplies three opcodes: popped when both operands are on the x87 stack, onRight when
// just the right one is, and onLeft when the right one is in memory. In the last case PushFloat
// loads the left operand unless it is already there. One value remains on the stack.
void EmitFloatOperation(ExprGen& g, GeneratedOperand& a, GeneratedOperand& b, uint32_t onLeft,
                        uint32_t onRight, uint32_t popped) {
    const TypeDesc& type = g.node.type;
    bool leftStacked = a.where.kind == LocFloatStack, rightStacked = b.where.kind == LocFloatStack;
    if (leftStacked && rightStacked) {
        EmitAt(g, g.code, popped);
    } else if (rightStacked) {
        EmitAt(g, g.code, onRight, {FloatSourceOf(a.where, type)});
    } else {
        PushFloat(g, g.code, a, type, 0);
        EmitAt(g, g.code, onLeft, {FloatSourceOf(b.where, type)});
    }
    g.result = ValueLocation();
    g.result.kind = LocFloatStack;
}

// Expects g.result to be a register, byte-capable for bool. A bool leaves as flags: OR of the
// register with itself clears the zero flag for any nonzero byte, which is what CondNotEqual
// tests. A bit-field is extended again from its width.
void FinishIntegerResult(ExprGen& g) {
    uint8_t reg = g.result.base;
    if (GetBasicTypeCode(g.node.type) == KindBool) {
        EmitAt(g, g.code, MnOR, {RegOperand(OpReg8, reg), RegOperand(OpReg8, reg)});
        g.result = FlagsLocation(CondNotEqual);
        return;
    }
    if (int32_t width = GetBitFieldWidth(g.node.type))
        EmitBitFieldExtend(width, reg, g.node.file, g.code, g.node.line);
}

// x86 takes a variable shift count in CL alone. Loading it overwrites ECX, so the value being
// shifted cannot stay there.
AsmOperand ShiftCountOperand(ExprGen& g, GeneratedOperand& count, const ExprNode& node) {
    if (IsPlainConstant(count.where)) return ImmOperand(OpImm8, count.where.value.u8);
    AsmOperand cl = RegOperand(OpReg8, RegECX);
    g.usedRegisters |= RegECX;
    if (count.where.kind == LocRegister && count.where.base == RegECX) return cl;
    if (g.busy & RegECX) {
        // The outer value in ECX is pushed and recorded, so that it can be popped once this node's
        // code is done.
        EmitAt(g, g.code, MnPUSH, {RegOperand(OpReg32, RegECX)});
        g.savedRegisters.push_back(RegECX);
    }
    const SymbolRecord* field = BitFieldOf(node);
    // A register is copied whole because ESI and EDI have no byte form. From memory one byte is
    // enough, since the processor uses only the low bits of CL.
    uint32_t bits = count.where.kind == LocRegister || field ? 32 : 8;
    LoadRegister(g, g.code, RegECX, count.where, bits, field);
    return cl;
}

// The x87 has no immediate operands, so a constant is placed in the pool and read from memory.
// Both f and d are copied from the same bits, but only the one matching the type is meaningful.
AsmOperand FloatSourceOf(const ValueLocation& where, const TypeDesc& type) {
    bool single = GetBasicTypeCode(type) == KindFloat;
    if (where.kind == LocAddress && !where.base && !where.index && !where.target) {
        float f;
        double d;
        std::memcpy(&f, &where.value.bits, 4);
        std::memcpy(&d, &where.value.bits, 8);
        const FloatConstantEntry& entry =
            InternFloatConstant(single ? FloatConstantFloat : FloatConstantDouble, f, d);
        ValueLocation pooled;
        pooled.kind = LocMemory;
        pooled.value.u32 = entry.offset;
        pooled.target = FloatConstantArea;
        return MemOperand(single ? OpMem32 : OpMem64, pooled);
    }
    return MemOperand(single ? OpMem32 : OpMem64, where);
}

// onStack is the number of values already on the x87 stack: with 1 there, this load makes the
// depth at least 2. An operand already on the stack is left alone.
void PushFloat(ExprGen& g, InstrList& code, GeneratedOperand& operand, const TypeDesc& type,
               uint32_t onStack) {
    if (operand.where.kind == LocFloatStack) return;
    EmitAt(g, code, MnFLD, {FloatSourceOf(operand.where, type)});
    operand.where = ValueLocation();
    operand.where.kind = LocFloatStack;
    operand.resultRegisters = 0;
    g.x87Depth = std::max(g.x87Depth, onStack + 1);
}

// Here base carries the stack index, not a register bit as in other operands.
AsmOperand StackRegister(uint8_t index) {
    AsmOperand op{};
    op.kind = OpFpuReg;
    op.base = index;
    return op;
}

// DIV and IDIV divide EDX:EAX and leave the quotient in EAX and the remainder in EDX. The order is
// fixed by that: save the pair, secure the divisor, load the dividend, fill EDX, divide.
bool EmitDivision(ExprGen& g, GeneratedOperand& dividend, GeneratedOperand& divisor,
                  uint32_t bits, bool isUnsigned, bool remainder) {
    const uint32_t pair = RegEAX | RegEDX;
    for (uint8_t reg : {RegEAX, RegEDX}) {
        if (!(g.busy & reg)) continue;
        EmitAt(g, g.code, MnPUSH, {RegOperand(OpReg32, reg)});
        g.savedRegisters.push_back(reg);
    }
    g.usedRegisters |= pair;
    // The divisor is read after EAX and EDX are written: it must not be
    // held in them or addressed through them, and it must be 32 bits wide.
    const ValueLocation& d = divisor.where;
    bool direct = bits == 32 && (d.kind == LocMemory || d.kind == LocRegister) &&
                  !(LocationRegisters(d) & pair);
    AsmOperand source = SourceOf(d, 32);
    bool onStack = false;
    if (!direct) {
        // The divisor is loaded before the dividend, so the dividend's registers must be spared as
        // well.
        uint32_t dividendRegisters = LocationRegisters(dividend.where);
        uint8_t reg = TakeRegister(g, g.busy | pair | dividendRegisters, 32);
        if (!reg) {
            // No third register: the divisor waits on the stack, loaded
            // through EAX or EDX, whichever the dividend does not need.
            reg = !(dividendRegisters & RegEDX) ? RegEDX : !(dividendRegisters & RegEAX) ? RegEAX : 0;
            if (!reg) return false;
            onStack = true;
        }
        LoadExtended(g, g.code, reg, d, bits, isUnsigned);
        source = RegOperand(OpReg32, reg);
        if (onStack) {
            // The divisor is now at [ESP], which frees the register it was loaded through for the
            // dividend and its upper half.
            EmitAt(g, g.code, MnPUSH, {source});
            ValueLocation top = FrameSlot(0);
            top.base = RegESP;
            source = MemOperand(OpMem32, top);
        }
    }
    if (!(bits == 32 && dividend.where.kind == LocRegister && dividend.where.base == RegEAX))
        LoadExtended(g, g.code, RegEAX, dividend.where, bits, isUnsigned);
    AsmOperand edx = RegOperand(OpReg32, RegEDX);
    // EDX must extend the dividend: zero for unsigned, copies of the sign bit for signed. For -7 /
    // 2, CDQ gives EDX = 0xFFFFFFFF, and IDIV yields quotient -3 and remainder -1.
    if (isUnsigned)
        EmitAt(g, g.code, MnXOR, {edx, edx});
    else
        EmitAt(g, g.code, MnCDQ);
    EmitAt(g, g.code, isUnsigned ? MnDIV : MnIDIV, {source});
    // The divisor must come off the stack before the saved registers beneath it can be popped.
    if (onStack) EmitAt(g, g.code, MnADD, {RegOperand(OpReg32, RegESP), ImmOperand(OpImm32, 4)});
    uint8_t result = remainder ? RegEDX : RegEAX;
    // A busy result register was pushed above and will be restored to its old value, which would
    // destroy the result. It is therefore copied to a register outside the pair, byte-capable for
    // 8-bit types.
    if (g.busy & result) {
        uint8_t copy = TakeRegister(g, g.busy | pair, bits == 8 ? 8 : 32);
        if (!copy) return false;
        EmitAt(g, g.code, MnMOV, {RegOperand(OpReg32, copy), RegOperand(OpReg32, result)});
        result = copy;
    }
    g.result = RegisterLocation(result);
    return true;
}

// Expects the comparison in the flags, where an unordered result (a NaN) sets both zero and
// parity. Equality therefore needs ZF set and PF clear: for a NaN, SETE gives 1 and SETNP gives 0,
// so AND gives 0. Inequality gets 0 from SETNE and 1 from SETP, and OR gives 1.
bool EmitFloatEquality(ExprGen& g, bool equal) {
    uint8_t truth = TakeRegister(g, g.busy, 8);
    uint8_t order = truth ? TakeRegister(g, g.busy | truth, 8) : 0;
    if (!order) return false;
    AsmOperand t = RegOperand(OpReg8, truth), o = RegOperand(OpReg8, order);
    // SETcc does not change the flags, so both instructions read the same comparison. The AND or
    // OR that follows sets the zero flag for the CondNotEqual result.
    EmitAt(g, g.code, equal ? MnSETE : MnSETNE, {t});
    EmitAt(g, g.code, equal ? MnSETNP : MnSETP, {o});
    EmitAt(g, g.code, equal ? MnAND : MnOR, {t, o});
    g.result = FlagsLocation(CondNotEqual);
    return true;
}
