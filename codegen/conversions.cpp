// Casts and the conversions the semantics insert: between the integer types,
// bool, float and double, bit fields, pointers and class objects.
#include <algorithm>
#include <vector>

#include "codegen/codegen_state.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/operator_support.h"
#include "codegen/registers.h"
#include "core/compile_state.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

bool IsBoolType(const TypeDesc& type) { return GetBasicTypeCode(type) == KindBool; }
bool IsIntegerType(const TypeDesc& type) {
    uint32_t basic = GetBasicTypeCode(type);
    return basic >= KindChar || GetBitFieldWidth(type) != 0;
}

// The offset of `base` inside `derived` along non-virtual bases; -1 when it
// is reached only through a virtual base or not at all.
int32_t NonVirtualBaseOffset(const SymbolRecord* derived, const SymbolRecord* base) {
    if (derived == base) return 0;
    for (const BaseEntry& entry : derived->bases) {
        if (entry.isVirtual) continue;
        int32_t inner = NonVirtualBaseOffset(entry.baseClass, base);
        if (inner >= 0) return int32_t(entry.offsetOrVirtualIndex) + inner;
    }
    return -1;
}

// The direct-base steps from `derived` down to `base`, first found in
// declaration order; false when `base` is not a base of `derived`. Entries
// naming their own class are skipped: a class never contains itself.
bool FindBaseSteps(const SymbolRecord* derived, const SymbolRecord* base,
                   std::vector<const BaseEntry*>& steps) {
    if (derived == base) return true;
    for (const BaseEntry& entry : derived->bases) {
        if (!entry.baseClass || entry.baseClass == derived) continue;
        steps.push_back(&entry);
        if (FindBaseSteps(entry.baseClass, base, steps)) return true;
        steps.pop_back();
    }
    return false;
}

ValueLocation MemoryAt(uint8_t reg, int32_t displacement) {
    ValueLocation where;
    where.kind = LocMemory;
    where.base = reg;
    where.value.i32 = displacement;
    return where;
}

// Moves the sub-object address `reg` + `pending` of class `from` along the
// steps. A non-virtual base adds its offset to `pending`; a virtual base reads
// the holder's virtual-base table pointer (behind its function-table pointer
// when it has slots) into a new register and adds the base's table entry,
// which is measured from the holder, to `reg`.
bool EmitBaseSteps(ExprGen& g, uint8_t reg, const SymbolRecord* from,
                   const std::vector<const BaseEntry*>& steps, int32_t& pending) {
    const SymbolRecord* holder = from;
    for (const BaseEntry* step : steps) {
        if (!step->isVirtual) {
            pending += int32_t(step->offsetOrVirtualIndex);
        } else {
            uint8_t table = TakeRegister(g, g.busy | reg, 32);
            if (!table) return false;
            int32_t pointer = pending + (holder->slotCount ? 4 : 0);
            EmitAt(g, g.code, MnMOV,
                   {RegOperand(OpReg32, table), MemOperand(OpMem32, MemoryAt(reg, pointer))});
            ValueLocation entry = MemoryAt(table, int32_t(4 * step->offsetOrVirtualIndex));
            EmitAt(g, g.code, MnADD, {RegOperand(OpReg32, reg), MemOperand(OpMem32, entry)});
        }
        holder = step->baseClass;
    }
    return true;
}

// Scratch slot of `size` bytes below the frame, given back by the caller.
ValueLocation ScratchSlot(ExprGen& g, uint32_t size) {
    return FrameSlot(-int32_t(AllocateTemporary(g, size)));
}

ValueLocation Above(ValueLocation slot, int32_t bytes) {
    slot.value.i32 += bytes;
    return slot;
}

// A register holding the operand's 32-bit value that may be changed.
bool IntoOwnedRegister(ExprGen& g, GeneratedOperand& a) {
    return OwnRegister(g, a, g.busy, 32);
}

bool ToBool(ExprGen& g, GeneratedOperand& a, const ExprNode& child) {
    const TypeDesc& from = child.type;
    if (IsBoolType(from)) {
        g.result = a.where;
        return true;
    }
    if (IsFloatingType(from)) {
        PushFloat(g, g.code, a, from, 0);
        EmitAt(g, g.code, MnFLDZ);
        g.x87Depth = std::max(g.x87Depth, 2u);
        EmitAt(g, g.code, MnFCOMIP, {StackRegister(0), StackRegister(1)});
        EmitAt(g, g.code, MnFSTP, {StackRegister(0)});
        return EmitFloatEquality(g, false);
    }
    const ValueLocation& w = a.where;
    if (w.kind == LocFlags) {
        g.result = w;
        return true;
    }
    if (IsPlainConstant(w) || (w.kind == LocAddress && !LocationRegisters(w))) {
        uint32_t bits = IsPointerType(from) ? 32 : OperandBits(from);
        uint64_t mask = bits == 8 ? 0xFF : bits == 16 ? 0xFFFF : 0xFFFFFFFF;
        g.result = ValueLocation();
        g.result.kind = LocAddress;
        g.result.value.u32 = (w.target || (w.value.bits & mask)) ? 1 : 0;
        return true;
    }
    uint32_t bits = IsPointerType(from) || BitFieldOf(child) ? 32 : OperandBits(from);
    if (w.kind == LocMemory && !BitFieldOf(child)) {
        EmitAt(g, g.code, MnCMP, {MemOperand(MemKind(bits), w), ImmOperand(ImmKind(bits), 0)});
    } else {
        bool single = w.kind == LocAddress && LocationRegisters(w) && !w.value.i32 && !w.target &&
                      (!w.index || (!w.base && w.scale == 1));
        if (single) {
            a.where = RegisterLocation(w.base ? w.base : w.index);
        } else if (!PrepareIntegerOperand(g, a, g.busy, child, bits)) {
            return false;
        }
        uint8_t reg = a.where.base;
        if (bits == 8 && !(reg & (RegEAX | RegEBX | RegECX | RegEDX)))
            EmitAt(g, g.code, MnTEST, {RegOperand(OpReg32, reg), ImmOperand(OpImm32, 0xFF)});
        else
            EmitAt(g, g.code, MnOR, {RegOperand(RegKind(bits), reg), RegOperand(RegKind(bits), reg)});
    }
    g.result = FlagsLocation(CondNotEqual);
    return true;
}

// FILD of a 32-bit value in a register or an immediate, through a scratch
// slot; with `unsignedValue` through an 8-byte slot with a zero high half.
void LoadIntegerThroughSlot(ExprGen& g, const AsmOperand& value, bool unsignedValue) {
    uint32_t saved = g.tempOffset;
    ValueLocation slot = ScratchSlot(g, unsignedValue ? 8 : 4);
    EmitAt(g, g.code, MnMOV, {MemOperand(OpMem32, slot), value});
    if (unsignedValue)
        EmitAt(g, g.code, MnMOV, {MemOperand(OpMem32, Above(slot, 4)), ImmOperand(OpImm32, 0)});
    EmitAt(g, g.code, MnFILD, {MemOperand(unsignedValue ? OpMem64 : OpMem32, slot)});
    g.tempOffset = saved;
}

// A float result rounded to its precision through a scratch slot: the x87
// stack keeps the bits of a double or of a 32-bit integer.
void RoundToFloat(ExprGen& g) {
    uint32_t saved = g.tempOffset;
    AsmOperand slot = MemOperand(OpMem32, ScratchSlot(g, 4));
    EmitAt(g, g.code, MnFSTP, {slot});
    EmitAt(g, g.code, MnFLD, {slot});
    g.tempOffset = saved;
}

bool LoadFloating(ExprGen& g, GeneratedOperand& a, const ExprNode& child);

bool ToFloating(ExprGen& g, GeneratedOperand& a, const ExprNode& child) {
    if (!LoadFloating(g, a, child)) return false;
    const TypeDesc& from = child.type;
    bool narrowInteger = !IsFloatingType(from) && !BitFieldOf(child) && OperandBits(from) <= 16;
    bool exact = GetBasicTypeCode(from) == KindFloat || narrowInteger;
    if (GetBasicTypeCode(g.node.type) == KindFloat && !exact && g.result.kind == LocFloatStack)
        RoundToFloat(g);
    return true;
}

// The operand's value on the x87 stack (or kept where it is for the same type).
bool LoadFloating(ExprGen& g, GeneratedOperand& a, const ExprNode& child) {
    const TypeDesc& from = child.type;
    g.x87Depth = std::max(g.x87Depth, 1u);
    if (IsFloatingType(from)) {
        bool same = GetBasicTypeCode(from) == GetBasicTypeCode(g.node.type);
        if (same && a.where.kind != LocAddress) {
            g.result = a.where;
            return true;
        }
        PushFloat(g, g.code, a, from, 0);
        g.result = a.where;
        return true;
    }
    g.result = ValueLocation();
    g.result.kind = LocFloatStack;
    const SymbolRecord* field = BitFieldOf(child);
    uint32_t bits = field || IsPointerType(from) ? 32 : OperandBits(from);
    bool isUnsigned = IsUnsignedType(from);
    const ValueLocation& w = a.where;
    // Signed 16- and 32-bit values in memory load directly.
    if (w.kind == LocMemory && !field && !isUnsigned && bits >= 16) {
        EmitAt(g, g.code, MnFILD, {MemOperand(bits == 16 ? OpMem16 : OpMem32, w)});
        return true;
    }
    if (IsPlainConstant(w)) {
        uint32_t value = bits == 8 ? (isUnsigned ? w.value.u8 : uint32_t(int32_t(int8_t(w.value.u8))))
                         : bits == 16 ? (isUnsigned ? uint32_t(uint16_t(w.value.u32))
                                                    : uint32_t(int32_t(int16_t(w.value.u32))))
                                      : w.value.u32;
        LoadIntegerThroughSlot(g, ImmOperand(OpImm32, value), isUnsigned && bits == 32);
        return true;
    }
    // Everything else is widened to 32 bits in a register first (a short in a
    // register has garbage in its high half).
    if (field) {
        if (!PrepareIntegerOperand(g, a, g.busy, child, 32)) return false;
    } else if (bits < 32 || w.kind != LocRegister) {
        uint32_t width = w.kind == LocFlags ? 8 : 32;
        uint8_t reg = w.kind == LocRegister && IsOwnedRegister(w.base) ? w.base : TakeRegister(g, g.busy, width);
        if (!reg) return false;
        LoadExtended(g, g.code, reg, w, bits, isUnsigned);
        a.where = RegisterLocation(reg);
    }
    LoadIntegerThroughSlot(g, RegOperand(OpReg32, a.where.base), isUnsigned && bits == 32);
    return true;
}

// Truncation toward zero with a changed control word, through an 8-byte slot.
bool FloatingToInteger(ExprGen& g, GeneratedOperand& a, const TypeDesc& from) {
    PushFloat(g, g.code, a, from, 0);
    uint32_t saved = g.tempOffset;
    ValueLocation original = ScratchSlot(g, 2), changed = ScratchSlot(g, 2);
    ValueLocation value = ScratchSlot(g, 8);
    EmitAt(g, g.code, MnFNSTCW, {MemOperand(OpMem16, original)});
    EmitAt(g, g.code, MnFNSTCW, {MemOperand(OpMem16, changed)});
    EmitAt(g, g.code, MnAND, {MemOperand(OpMem16, changed), ImmOperand(OpImm16, 0xF3FF)});
    EmitAt(g, g.code, MnOR, {MemOperand(OpMem16, changed), ImmOperand(OpImm16, 0x0C00)});
    EmitAt(g, g.code, MnFLDCW, {MemOperand(OpMem16, changed)});
    EmitAt(g, g.code, MnFISTP, {MemOperand(OpMem64, value)});
    g.tempOffset = saved;
    uint8_t reg = TakeRegister(g, g.busy, RegisterWidthOf(g.node.type));
    if (!reg) return false;
    EmitAt(g, g.code, MnMOV, {RegOperand(OpReg32, reg), MemOperand(OpMem32, value)});
    EmitAt(g, g.code, MnFLDCW, {MemOperand(OpMem16, original)});
    g.result = RegisterLocation(reg);
    return true;
}

bool ToInteger(ExprGen& g, GeneratedOperand& a, const ExprNode& child) {
    const TypeDesc& from = child.type;
    if (IsFloatingType(from)) return FloatingToInteger(g, a, from);
    uint32_t toBits = OperandBits(g.node.type);
    const SymbolRecord* field = BitFieldOf(child);
    if (field && a.where.kind == LocMemory && !PrepareIntegerOperand(g, a, g.busy, child, 32))
        return false;
    uint32_t fromBits = field || GetBasicTypeCode(from) == NoBasicType ? 32 : OperandBits(from);
    ValueLocation w = a.where;
    if (IsBoolType(from) && w.kind == LocFlags) {
        if (!OwnRegister(g, a, g.busy, 8)) return false;
        w = a.where;
    }
    if (w.kind == LocAddress && LocationRegisters(w)) {
        bool single = !w.value.i32 && !w.target && (!w.index || (!w.base && w.scale == 1));
        if (single) {
            a.where = RegisterLocation(w.base ? w.base : w.index);
        } else if (!OwnRegister(g, a, g.busy, 32)) {
            return false;
        }
        w = a.where;
    }
    if (fromBits < toBits) {
        bool isUnsigned = IsUnsignedType(from);
        if (IsPlainConstant(w)) {
            g.result = w;
            g.result.value.bits = 0;
            g.result.value.u32 = fromBits == 8 ? (isUnsigned ? w.value.u8 : uint32_t(int32_t(int8_t(w.value.u8))))
                                               : (isUnsigned ? uint32_t(uint16_t(w.value.u32))
                                                             : uint32_t(int32_t(int16_t(w.value.u32))));
            return true;
        }
        uint8_t reg = w.kind == LocRegister && IsOwnedRegister(w.base) ? w.base : TakeRegister(g, g.busy, 32);
        if (!reg) return false;
        LoadExtended(g, g.code, reg, w, fromBits, isUnsigned);
        g.result = RegisterLocation(reg);
    } else {
        g.result = w;
        if (IsPlainConstant(w) && toBits < 32)
            g.result.value.bits = w.value.bits & (toBits == 8 ? 0xFF : 0xFFFF);
        if (w.kind == LocRegister && toBits == 8 && !(w.base & (RegEAX | RegEBX | RegECX | RegEDX))) {
            if (!OwnRegister(g, a, g.busy, 8)) return false;
            g.result = a.where;
        }
    }
    int32_t width = GetBitFieldWidth(g.node.type);
    if (width && g.result.kind == LocRegister && (fromBits > uint32_t(width < 0 ? -width : width))) {
        if (!IsOwnedRegister(g.result.base)) return false;
        EmitBitFieldExtend(width, g.result.base, g.node.file, g.code, g.node.line);
    }
    return true;
}

// The earlier conversion's null test, OR r,r; JZ L; ADD r, imm32; L:, at the
// end of the list: its immediate takes the next offset instead.
AsmInstruction* MergeableAdjustment(const InstrList& code, uint8_t reg) {
    AsmInstruction* label = code.tail;
    if (!label || InstrOpcode(*label) != AsmOpCompilerLabel) return nullptr;
    AsmInstruction* add = FindInstrPredecessor(code, label);
    AsmInstruction* jump = add ? FindInstrPredecessor(code, add) : nullptr;
    if (!jump || InstrOpcode(*add) != MnADD || add->operands[0].kind != OpReg32 ||
        add->operands[0].base != reg || add->operands[1].kind != OpImm32 ||
        InstrOpcode(*jump) != MnJZ || jump->operands[0].extra != label->operands[0].value)
        return nullptr;
    return add;
}

// OR r,r; JZ short L, skipping an adjustment for a null pointer in `reg`: the
// new label L, whose record the caller appends after the adjustment.
uint32_t EmitNullTest(ExprGen& g, uint8_t reg) {
    uint32_t label = ++CurrentCompile.LabelCounter;
    AsmOperand r = RegOperand(OpReg32, reg);
    EmitAt(g, g.code, MnOR, {r, r});
    AsmOperand skip = LabelOperand(label);
    skip.kind = OpLabelRefShort;
    EmitAt(g, g.code, MnJZ, {skip});
    return label;
}

// A class pointer moved by `offset`, a null pointer kept null.
bool AdjustClassPointer(ExprGen& g, GeneratedOperand& a, int32_t offset) {
    ValueLocation w = a.where;
    if (offset == 0) {
        g.result = w;
        return true;
    }
    if (w.kind == LocAddress && !LocationRegisters(w)) {
        g.result = w;
        if (w.value.u32 || w.target) g.result.value.i32 += offset;
        return true;
    }
    if (!IntoOwnedRegister(g, a)) return false;
    uint8_t reg = a.where.base;
    g.result = a.where;
    if (AsmInstruction* add = MergeableAdjustment(g.code, reg)) {
        add->operands[1].value += uint32_t(offset);
        return true;
    }
    uint32_t label = EmitNullTest(g, reg);
    EmitAt(g, g.code, MnADD, {RegOperand(OpReg32, reg), ImmOperand(OpImm32, uint32_t(offset))});
    EmitAt(g, g.code, AsmOpCompilerLabel, {ImmOperand(OpNone, label)});
    return true;
}

// A class pointer moved along steps that pass a virtual base: the table is
// read through the pointer itself, so a null pointer skips it and stays null.
bool AdjustThroughVirtualBase(ExprGen& g, GeneratedOperand& a, const SymbolRecord* from,
                              const std::vector<const BaseEntry*>& steps) {
    if (IsPlainConstant(a.where) && !a.where.value.u32) {
        g.result = a.where;
        return true;
    }
    if (!IntoOwnedRegister(g, a)) return false;
    uint8_t reg = a.where.base;
    uint32_t label = EmitNullTest(g, reg);
    int32_t pending = 0;
    if (!EmitBaseSteps(g, reg, from, steps, pending)) return false;
    if (pending)
        EmitAt(g, g.code, MnADD, {RegOperand(OpReg32, reg), ImmOperand(OpImm32, uint32_t(pending))});
    EmitAt(g, g.code, AsmOpCompilerLabel, {ImmOperand(OpNone, label)});
    g.result = a.where;
    return true;
}

bool ToPointer(ExprGen& g, GeneratedOperand& a, const ExprNode& child) {
    if (IsArrayType(child.type)) {
        g.result = a.where;
        if (g.result.kind == LocMemory) g.result.kind = LocAddress;
        return true;
    }
    SymbolRecord* to = StripToPointee(g.node.type);
    SymbolRecord* from = StripToPointee(child.type);
    if (to && from && to != from && IsPointerType(child.type)) {
        int32_t up = NonVirtualBaseOffset(from, to);
        if (up >= 0) return AdjustClassPointer(g, a, up);
        int32_t down = NonVirtualBaseOffset(to, from);
        if (down >= 0) return AdjustClassPointer(g, a, -down);
        std::vector<const BaseEntry*> steps;
        if (FindBaseSteps(from, to, steps)) return AdjustThroughVirtualBase(g, a, from, steps);
        return false;  // a derived class reached through a virtual base
    }
    g.result = a.where;
    if (a.where.kind == LocFlags) {
        if (!OwnRegister(g, a, g.busy, 8)) return false;
        g.result = a.where;
    }
    return true;
}

// The memory of a base sub-object reached through a virtual base of the
// object in memory at a.where: the object's address in a register of its own
// (its own base register, or LEA), moved along the steps.
bool VirtualBaseObject(ExprGen& g, GeneratedOperand& a, const SymbolRecord* from,
                       const std::vector<const BaseEntry*>& steps) {
    const ValueLocation w = a.where;
    int32_t pending = 0;
    if (w.base && IsOwnedRegister(w.base) && !w.index && !w.target) {
        pending = w.value.i32;
        a.where = RegisterLocation(w.base);
    } else {
        a.where.kind = LocAddress;
        if (!IntoOwnedRegister(g, a)) return false;
    }
    uint8_t reg = a.where.base;
    if (!EmitBaseSteps(g, reg, from, steps, pending)) return false;
    g.result = MemoryAt(reg, pending);
    return true;
}

bool ToClass(ExprGen& g, GeneratedOperand& a, const ExprNode& child) {
    SymbolRecord* to = GetClassOfType(g.node.type);
    SymbolRecord* from = GetClassOfType(child.type);
    g.result = a.where;
    if (!to || !from || to == from) return true;
    int32_t offset = NonVirtualBaseOffset(from, to);
    if (offset >= 0) {
        g.result.value.i32 += offset;
        return true;
    }
    std::vector<const BaseEntry*> steps;
    if (!FindBaseSteps(from, to, steps) || a.where.kind != LocMemory) return false;
    return VirtualBaseObject(g, a, from, steps);
}

}  // namespace

bool GenerateConversion(ExprGen& g) {
    if (g.node.children.empty()) return false;
    const ExprNode& child = g.node.children[0];
    GeneratedOperand a;
    if (!GenerateSingleOperand(g, a)) return false;
    uint32_t code = g.node.value.u32;
    bool plain = code == OpConstCast || code == OpReinterpretCast;
    if (plain && (g.node.lvalue || (IsPointerType(child.type) && IsPointerType(g.node.type)))) {
        g.result = a.where;
        return true;
    }
    const TypeDesc& to = g.node.type;
    if (GetBasicTypeCode(to) == KindVoid) {
        g.result = ValueLocation();
        if (a.where.kind == LocFloatStack) EmitAt(g, g.code, MnFSTP, {StackRegister(0)});
        return true;
    }
    if (IsBoolType(to)) return ToBool(g, a, child);
    if (IsFloatingType(to)) return ToFloating(g, a, child);
    if (IsPointerType(to)) return ToPointer(g, a, child);
    if (IsIntegerType(to)) return ToInteger(g, a, child);
    if (GetClassOfType(to)) return ToClass(g, a, child);
    g.result = a.where;  // enumerations and other four-byte types
    if (IsFloatingType(child.type)) return FloatingToInteger(g, a, child.type);
    return true;
}
