// + and - in both forms on integers, bools, bit fields, floating values and
// pointers, and the address operators & and *. Pointer arithmetic keeps its
// results as addresses (base + index * scale + displacement) where it can.
#include "codegen/assembler.h"
#include "codegen/codegen_state.h"
#include "codegen/expression_families.h"
#include "codegen/function_body_code.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/operator_support.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

// The exponent of a power of two, or -1.
int32_t PowerOfTwo(uint32_t s) {
    // s & (s - 1) clears the lowest set bit, so it is 0 for a single bit: 8 gives 3, 12 gives -1.
    // Zero is refused first because __builtin_ctz(0) is undefined.
    return s && !(s & (s - 1)) ? int32_t(__builtin_ctz(s)) : -1;
}

// These are the index scales an x86 address can encode.
bool IsAddressScale(uint32_t s) { return s == 1 || s == 2 || s == 4 || s == 8; }

// n *= s in place: SHL for a power of two, IMUL otherwise.
void ScaleRegister(ExprGen& g, uint8_t n, uint32_t s) {
    AsmOperand reg = RegOperand(OpReg32, n);
    int32_t k = PowerOfTwo(s);
    if (s == 1) return;
    // k is 0 just for s == 1, which has already returned. A size such as 12 has k == -1 and takes
    // IMUL; its factor fits a sign-extended byte up to 127, while 128 would be read as -128.
    if (k > 0)
        EmitAt(g, g.code, MnSHL, {reg, ImmOperand(OpImm8, uint32_t(k))});
    else
        EmitAt(g, g.code, MnIMUL, {reg, reg, ImmOperand(s <= 127 ? OpImm8 : OpImm32, s)});
}

// A 32-bit signed constant of an integer operand of any width.
int32_t ConstantOf(const ValueLocation& where, const TypeDesc& type) {
    // The narrow value is cut to its width before it is widened by signedness: the byte 0xFF gives
    // 255 when unsigned and -1 when signed.
    switch (OperandBits(type)) {
    case 8: return IsUnsignedType(type) ? int32_t(where.value.u8) : int32_t(int8_t(where.value.u8));
    case 16: return IsUnsignedType(type) ? int32_t(uint16_t(where.value.u32)) : int32_t(int16_t(where.value.u32));
    default: return where.value.i32;
    }
}

bool GenerateNegation(ExprGen& g) {
    GeneratedOperand a;
    if (!GenerateSingleOperand(g, a)) return false;
    // Floating values are negated on the x87 stack, where FCHS flips the sign of the top entry;
    // integers go through NEG in place.
    if (IsFloatingType(g.node.type)) {
        PushFloat(g, g.code, a, g.node.type, 0);
        EmitAt(g, g.code, MnFCHS);
        g.result = a.where;
        return true;
    }
    return EmitUnaryInPlace(g, a, MnNEG);
}

bool IsDereference(const ExprNode& node) {
    // Multiplication carries the same operator code, so the single child is what tells a
    // dereference from it.
    return node.valueClass == ValueOperator && node.value.u32 == OpMul && node.children.size() == 1;
}

// The virtual member function whose address the node takes as a pointer to
// member, or null.
const SymbolRecord* VirtualMemberTaken(const ExprNode& node) {
    const std::vector<TypeModifier>& m = node.type.modifiers;
    if (m.size() < 2 || m[0].kind != ModPointer || m[1].kind != ModClassMember) return nullptr;
    const ExprNode* named = &node.children[0];
    // In a member selection the function is named by the second child, the first being the object.
    if (named->valueClass == ValueMemberSelection && named->children.size() >= 2)
        named = &named->children[1];
    const SymbolRecord* f = named->valueClass == ValueNamed ? named->value.symbol : nullptr;
    return f && (f->flags & FlagVirtual) && IsFunctionType(f->type) ? f : nullptr;
}

// Taking an address mostly costs no instruction: the operand's memory location is relabelled as an
// address with the same base, index and displacement. GenerateDereference does the reverse.
bool GenerateAddressOf(ExprGen& g) {
    if (g.node.children.empty()) return false;
    if (const SymbolRecord* virtualMember = VirtualMemberTaken(g.node)) {
        // A virtual function is represented by its dispatch entry, an offset in the code area,
        // rather than by its own address. A negative entry makes the generation fail.
        int32_t entry = VirtualDispatchEntry(*virtualMember);
        if (entry < 0) return false;
        g.result = ValueLocation();
        g.result.kind = LocAddress;
        g.result.value.i32 = entry;
        g.result.target = CodeAreaTarget;
        return true;
    }
    const ExprNode& child = g.node.children[0];
    GeneratedOperand a;
    // For &*p the two operators cancel and p itself is generated.
    const ExprNode& operand = IsDereference(child) ? child.children[0] : child;
    if (!GenerateOperand(g, operand, g.busy, EvalValue, 0, a)) return false;
    SpliceInstrList(g.code, a.code);
    g.usedRegisters |= a.usedRegisters;
    g.result = a.where;
    // With &*p the memory location is where p is stored, and its content is the wanted address.
    // Relabelling it would yield the address of p, so that case is left alone.
    if (&operand == &child && g.result.kind == LocMemory) g.result.kind = LocAddress;
    return true;
}

bool GenerateDereference(ExprGen& g) {
    GeneratedOperand a;
    if (!GenerateSingleOperand(g, a)) return false;
    g.result = a.where;
    // Dereferencing a pointer to function designates the function, so the location is passed on
    // without a load.
    if (IsFunctionType(g.node.type)) return true;
    switch (a.where.kind) {
    case LocAddress: g.result.kind = LocMemory; return true;
    // FrameSlot(0) just supplies the shape of a memory location; its base is replaced by the
    // register holding the pointer. A pointer still in memory is first loaded into an owned
    // register.
    case LocRegister: g.result = FrameSlot(0); g.result.base = a.where.base; return true;
    case LocMemory:
        if (!OwnRegister(g, a, g.busy, 32)) return false;
        g.result = FrameSlot(0);
        g.result.base = a.where.base;
        return true;
    default: return false;
    }
}

// Adds the integer `n` (a location of `type`) times s to the address `p`.
bool AddScaledIndex(ExprGen& g, ValueLocation& p, GeneratedOperand& n, const TypeDesc& type,
                    uint32_t s, bool subtract) {
    // A constant count goes into the displacement without any instruction: p + 3 with 4-byte
    // elements adds 12.
    if (IsPlainConstant(n.where)) {
        // Addresses wrap modulo 2^32, as the same sum computed at run time does.
        uint32_t step = uint32_t(ConstantOf(n.where, type)) * s;
        uint32_t address = uint32_t(p.value.i32);
        p.value.i32 = int32_t(subtract ? address - step : address + step);
        return true;
    }
    uint32_t bits = OperandBits(type);
    // The registers of p are still needed for the final address, so the count must not be loaded
    // over them.
    uint32_t busy = g.busy | LocationRegisters(p);
    uint8_t reg = 0;
    // The register is negated or scaled in place below, so it is reused when it is owned and
    // already 32 bits wide; otherwise the count is copied and extended into a fresh one.
    if (n.where.kind == LocRegister && IsOwnedRegister(n.where.base) && bits == 32) {
        reg = n.where.base;
    } else {
        reg = TakeRegister(g, busy, 32);
        if (!reg) return false;
        LoadExtended(g, g.code, reg, n.where, bits, IsUnsignedType(type));
    }
    // An address can only add its index, so p - n * s is formed as p + (-n) * s.
    if (subtract) EmitAt(g, g.code, MnNEG, {RegOperand(OpReg32, reg)});
    // The multiplication is left to the address where it can encode it: base EBX and s == 4 give
    // [EBX + reg*4]. Without a base and with s == 1 the register becomes the base below, which
    // keeps the index free.
    if (!p.index && IsAddressScale(s) && (p.base || s != 1)) {
        p.index = reg;
        p.scale = uint8_t(s);
        return true;
    }
    ScaleRegister(g, reg, s);
    if (!p.base) {
        p.base = reg;
    } else if (!p.index) {
        p.index = reg;
        p.scale = 1;
    } else {
        // Three registers do not fit: fold the base and the displacement into n.
        ValueLocation sum = p;
        sum.index = reg;
        sum.scale = 1;
        // Adding reg to [EBX + ESI*4 + 8] emits LEA reg, [EBX + reg + 8] and leaves [reg + ESI*4].
        // The displacement and target are then contained in reg and must be cleared, or they would
        // be added twice.
        EmitAt(g, g.code, MnLEA, {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, sum)});
        p.base = reg;
        p.value.i32 = 0;
        p.target = 0;
    }
    return true;
}

// The address a pointer operand holds: its register, the value loaded from
// memory into a register, or the address constant itself.
bool PointerAddress(ExprGen& g, GeneratedOperand& pointer, uint32_t busy, ValueLocation& p) {
    // The count's registers come in through busy, so loading the pointer cannot take them.
    if (pointer.where.kind == LocMemory && !OwnRegister(g, pointer, busy, 32)) return false;
    p = pointer.where;
    if (p.kind == LocRegister) {
        p = FrameSlot(0);
        p.base = pointer.where.base;
    }
    p.kind = LocAddress;
    return true;
}

bool GeneratePointerOffset(ExprGen& g, bool pointerFirst, bool subtract) {
    GeneratedOperand a, b;
    // The pair is generated in source order even for n + p; the references below merely tell which
    // operand is the pointer.
    if (!GenerateOperandPair(g, g.node.children[0], g.node.children[1], a, b)) return false;
    GeneratedOperand& pointer = pointerFirst ? a : b;
    GeneratedOperand& count = pointerFirst ? b : a;
    // An array operand (an element of a braced initialiser list is *(A + i))
    // designates its own storage: its memory location is its address.
    if (IsArrayType(g.node.children[pointerFirst ? 0 : 1].type) && pointer.where.kind == LocMemory)
        pointer.where.kind = LocAddress;
    const TypeDesc& countType = g.node.children[pointerFirst ? 1 : 0].type;
    uint32_t s = PointeeSize(g.node.type);
    // A count that is a condition, as in p + (a < b), exists just in the CPU flags. It is moved
    // into a byte register before further instructions can change them.
    if (count.where.kind == LocFlags &&
        !OwnRegister(g, count, g.busy | pointer.resultRegisters, 8))
        return false;
    ValueLocation p;
    if (!PointerAddress(g, pointer, g.busy | count.resultRegisters, p) ||
        !AddScaledIndex(g, p, count, countType, s, subtract))
        return false;
    g.result = p;
    return true;
}

// q - p: the count of elements between two pointers, as an int.
bool GeneratePointerDifference(ExprGen& g) {
    GeneratedOperand a, b;
    const ExprNode& left = g.node.children[0];
    if (!GenerateIntegerOperands(g, a, b, 32)) return false;
    uint32_t s = PointeeSize(left.type);
    // Two addresses without registers and with the same target differ by a constant, since the
    // target cancels out: offsets 20 and 8 with 4-byte elements give 3.
    if (a.where.kind == LocAddress && b.where.kind == LocAddress && !LocationRegisters(a.where) &&
        !LocationRegisters(b.where) && a.where.target == b.where.target) {
        g.result = ValueLocation();
        g.result.kind = LocAddress;
        g.result.value.i32 = (a.where.value.i32 - b.where.value.i32) / int32_t(s);
        return true;
    }
    if (!EmitIntegerOperation(g, a, b, MnSUB, 32, false, true))
        return false;
    // The subtraction leaves a count of bytes. One-byte elements need no more; for other powers of
    // two SAR keeps the sign, so -12 bytes of 4-byte elements become -3.
    int32_t k = PowerOfTwo(s);
    if (k == 0) return true;
    if (k > 0) {
        EmitAt(g, g.code, MnSAR, {RegOperand(OpReg32, g.result.base), ImmOperand(OpImm8, uint32_t(k))});
        return true;
    }
    GeneratedOperand difference, size;
    difference.where = g.result;
    // Other sizes need a real division, for which the size is wrapped as a constant operand: 36
    // bytes of 12-byte elements make 3.
    size.where.kind = LocAddress;
    size.where.value.u32 = s;
    return EmitDivision(g, difference, size, 32, false, false);
}

bool GenerateSum(ExprGen& g, bool subtract) {
    const ExprNode& left = g.node.children[0];
    const ExprNode& right = g.node.children[1];
    bool leftPointer = IsPointerType(left.type), rightPointer = IsPointerType(right.type);
    // The difference of two pointers must be tested first, as the next test would also accept it
    // and treat the right pointer as a count.
    if (subtract && leftPointer && rightPointer) return GeneratePointerDifference(g);
    if (leftPointer || rightPointer) return GeneratePointerOffset(g, leftPointer, subtract);
    if (IsFloatingType(g.node.type)) {
        GeneratedOperand a, b;
        if (!GenerateOperandPair(g, left, right, a, b)) return false;
        // Subtraction needs the reversed form FSUBR for operands met in the other order; addition
        // gives the same sum either way, so FADD fills both places.
        if (subtract)
            EmitFloatOperation(g, a, b, MnFSUB, MnFSUBR, MnFSUBP);
        else
            EmitFloatOperation(g, a, b, MnFADD, MnFADD, MnFADDP);
        return true;
    }
    uint32_t bits = OperandBits(g.node.type);
    GeneratedOperand a, b;
    if (!GenerateIntegerOperands(g, a, b, bits) ||
        !EmitIntegerOperation(g, a, b, subtract ? MnSUB : MnADD, bits, !subtract, subtract))
        return false;
    // A bool result is true when the sum is not zero, which the flags of the ADD or SUB already
    // tell: true + true is 2 and counts as true.
    if (GetBasicTypeCode(g.node.type) == KindBool)
        g.result = FlagsLocation(CondNotEqual);
    else
        FinishIntegerResult(g);
    return true;
}

}  // namespace

// The number of children is checked before the code because +, -, and * have unary and binary
// meanings under one code. With two operands everything but OpSub is generated as an addition, so
// the caller must pass just + and - in that form. False means that no result was produced.
bool GenerateAdditiveOrAddress(ExprGen& g) {
    uint32_t code = g.node.value.u32;
    if (g.node.children.size() == 1) {
        switch (code) {
        case OpAdd: {
            GeneratedOperand a;
            if (!GenerateSingleOperand(g, a)) return false;
            g.result = a.where;
            return true;
        }
        case OpSub: return GenerateNegation(g);
        case OpBitAnd: return GenerateAddressOf(g);
        case OpMul: return GenerateDereference(g);
        default: return false;
        }
    }
    if (g.node.children.size() < 2) return false;
    return GenerateSum(g, code == OpSub);
}
