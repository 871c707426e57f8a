// Return statements: the value placed where the caller finds it (EAX, ST0)
// or pushed while clean-up code runs, then the jump to the exit label.
//
// A function that keeps its value on the stack reserves the value's slot on
// entry (GenerateFunctionBody), so that every path into the exit label, also
// one through destruction code that a return shares with the end of its
// blocks, reaches the epilogue with the same stack depth. Its returns push the
// value before the clean-up code and then move it into that slot.
#include "codegen/codegen_state.h"
#include "codegen/expression_context.h"
#include "codegen/function_body_code.h"
#include "codegen/instr_builders.h"
#include "codegen/literal_pools.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "codegen/statement_code.h"
#include "core/statement_records.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

// Where the value goes and the code it is placed with.
struct Placement {
    StmtGen& g;
    const TypeDesc& type;
    ValueLocation where;
    bool keep;  // pushed rather than left in EAX or ST0
    uint32_t file, line;

    void Add(uint32_t opcode, std::initializer_list<AsmOperand> operands) {
        Emit(g.code, opcode, file, line, operands);
    }
};

AsmOperand Eax32() { return RegOperand(OpReg32, RegEAX); }

AsmOperand StackTop(uint32_t kind) { return FrameOperand(kind, RegESP, 0); }

// The width s of an integer-like value: 1, 2 or 4 bytes.
uint32_t ValueBytes(const TypeDesc& type) {
    switch (GetBasicTypeCode(type)) {
    case KindBool: case KindChar: case KindUnsignedChar: return 1;
    case KindShort: case KindUnsignedShort: return 2;
    default: return 4;
    }
}

uint32_t RegisterKindOf(uint32_t bytes) {
    return bytes == 1 ? OpReg8 : bytes == 2 ? OpReg16 : OpReg32;
}
uint32_t MemoryKindOf(uint32_t bytes) {
    return bytes == 1 ? OpMem8 : bytes == 2 ? OpMem16 : OpMem32;
}
uint32_t ImmediateKindOf(uint32_t bytes) {
    return bytes == 1 ? OpImm8 : bytes == 2 ? OpImm16 : OpImm32;
}

// The record of the bit field an expression names directly, or null.
const SymbolRecord* BitFieldOf(const ExprNode& node) {
    if (!GetBitFieldWidth(node.type)) return nullptr;
    if (node.valueClass == ValueNamed) return node.value.symbol;
    if (node.valueClass == ValueMemberSelection && node.children.size() == 2)
        return BitFieldOf(node.children[1]);
    return nullptr;
}

// A float or double: pushed word by word (a double's high word first) or loaded into ST0.
bool PlaceFloating(Placement& p, bool isDouble) {
    uint32_t memoryKind = isDouble ? OpMem64 : OpMem32;
    ValueLocation memory = p.where;
    switch (p.where.kind) {
    case LocAddress: {
        if (p.where.base || p.where.index) return false;
        const FloatConstantEntry& entry =
            isDouble ? InternFloatConstant(FloatConstantDouble, 0, p.where.value.f64)
                     : InternFloatConstant(FloatConstantFloat, p.where.value.f32, 0);
        memory = ValueLocation();
        memory.kind = LocMemory;
        memory.value.u32 = entry.offset;
        memory.target = FloatConstantArea;
        break;
    }
    case LocMemory: break;
    case LocFloatStack:
        if (!p.keep) return true;
        if (isDouble)
            p.Add(MnSUB, {RegOperand(OpReg32, RegESP), ImmOperand(OpImm32, 8)});
        else
            p.Add(MnPUSH, {Eax32()});
        p.Add(MnFSTP, {StackTop(memoryKind)});
        return true;
    default: return false;
    }
    if (!p.keep) {
        p.Add(MnFLD, {MemOperand(memoryKind, memory)});
        return true;
    }
    if (isDouble) {
        ValueLocation high = memory;
        high.value.i32 += 4;
        p.Add(MnPUSH, {MemOperand(OpMem32, high)});
    }
    p.Add(MnPUSH, {MemOperand(OpMem32, memory)});
    return true;
}

// An address held in no register becomes a constant, a lone register, or a
// register loaded with LEA.
bool SettleAddress(Placement& p) {
    ValueLocation& w = p.where;
    if (w.kind != LocAddress || (!w.base && !w.index)) return true;
    bool oneRegister = (w.base && !w.index) || (!w.base && w.index && w.scale == 1);
    if (oneRegister && w.value.i32 == 0 && !w.target) {
        uint8_t reg = w.base ? w.base : w.index;
        w = ValueLocation();
        w.kind = LocRegister;
        w.base = reg;
        return true;
    }
    uint8_t reg = PickFreeRegister(p.g.busy, 32);
    if (!reg) return false;
    p.Add(MnLEA, {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, w)});
    p.g.usedRegisters |= reg;
    w = ValueLocation();
    w.kind = LocRegister;
    w.base = reg;
    return true;
}

bool HasByteForm(uint8_t reg) { return reg & (RegEAX | RegEBX | RegECX | RegEDX); }

// Integers, pointers, references and enums: pushed as a word or moved into
// AL, AX or EAX.
bool PlaceInteger(Placement& p) {
    uint32_t bytes = ValueBytes(p.type);
    if (const SymbolRecord* field = BitFieldOf(p.g.node.children[0]);
        field && p.where.kind == LocMemory) {
        EmitBitFieldLoad(p.where, p.file, p.line, RegEAX, *field, p.g.code);
        p.where = ValueLocation();
        p.where.kind = LocRegister;
        p.where.base = RegEAX;
        bytes = 4;
    }
    if (!SettleAddress(p)) return false;
    const ValueLocation& w = p.where;
    switch (w.kind) {
    case LocAddress:
        if (p.keep)
            p.Add(MnPUSH, {ImmOperand(OpImm32, w.value.u32, w.target)});
        else
            p.Add(MnMOV, {RegOperand(RegisterKindOf(bytes), RegEAX),
                          ImmOperand(ImmediateKindOf(bytes), w.value.u32, w.target)});
        return true;
    case LocRegister:
        if (p.keep) {
            p.Add(MnPUSH, {RegOperand(OpReg32, w.base)});
        } else if (w.base != RegEAX) {
            // ESI and EDI have no byte form: their whole word holds the byte.
            uint32_t kind = bytes == 1 && !HasByteForm(w.base) ? OpReg32 : RegisterKindOf(bytes);
            p.Add(MnMOV, {RegOperand(kind, RegEAX), RegOperand(kind, w.base)});
        }
        return true;
    case LocMemory:
        if (!p.keep) {
            p.Add(MnMOV, {RegOperand(RegisterKindOf(bytes), RegEAX), MemOperand(MemoryKindOf(bytes), w)});
        } else if (bytes == 1) {
            p.Add(MnMOV, {RegOperand(OpReg8, RegEAX), MemOperand(OpMem8, w)});
            p.Add(MnPUSH, {Eax32()});
        } else {
            p.Add(MnPUSH, {MemOperand(OpMem32, w)});
        }
        return true;
    case LocFlags:
        p.Add(SetOpcodeOf(ConditionCode(w.value.u32)), {RegOperand(OpReg8, RegEAX)});
        if (p.keep) p.Add(MnPUSH, {Eax32()});
        return true;
    case LocNone: return true;
    default: return false;
    }
}

// Step 4 of a return: the value by its type's kind.
bool PlaceValue(Placement& p) {
    if (p.g.node.children.empty() || p.g.node.children[0].kind == NodeEmpty) return true;
    if (GetClassOfType(p.type)) return true;  // built through the hidden result pointer
    switch (GetBasicTypeCode(p.type)) {
    case KindVoid: return true;
    case KindFloat: return PlaceFloating(p, false);
    case KindDouble: return PlaceFloating(p, true);
    default: return PlaceInteger(p);
    }
}

// The pushed value moves down into the slot reserved on entry: each POP
// addresses its destination after ESP has risen past the popped word.
void MoveIntoKeptSlot(StmtGen& g, const TypeDesc& type) {
    uint32_t bytes = KeptValueBytes(type);
    for (uint32_t moved = 0; moved < bytes; moved += 4)
        Emit(g.code, MnPOP, g.node.file, g.node.line,
             {FrameOperand(OpMem32, RegESP, static_cast<int32_t>(bytes) - 4)});
}

}  // namespace

// Children: the value or an empty node, then the clean-up statements.
bool GenerateReturn(StmtGen& g) {
    if (g.node.children.empty()) return false;
    const ExprNode& value = g.node.children[0];
    StatementExpression e;
    if (value.kind != NodeEmpty && !GenerateChildExpression(g, value, g.busy, EvalValue, 0, e))
        return false;
    SpliceInstrList(g.code, e.code);
    InstrList after;
    SpliceInstrList(after, e.postCode);
    for (size_t i = 1; i < g.node.children.size(); ++i)
        if (!AppendChildStatement(g, g.node.children[i], g.busy, g.context1, g.context2, after))
            return false;
    bool keep = FunctionCodegen.CurrentFunctionKeepsValueOnStack || after.head;
    Placement p{g, value.type, e.where, keep, g.node.file, g.node.line};
    if (!PlaceValue(p)) return false;
    g.usedRegisters |= RegEAX;
    uint32_t kind = GetBasicTypeCode(value.type);
    if ((kind == KindFloat || kind == KindDouble) && g.x87Depth == 0) g.x87Depth = 1;  // loaded into ST0
    SpliceInstrList(g.code, after);
    if (value.kind != NodeEmpty) {
        if (FunctionCodegen.CurrentFunctionKeepsValueOnStack)
            MoveIntoKeptSlot(g, value.type);
        else if (keep)
            AppendKeptValueReload(g.code, value.type, g.node.file, g.node.line);
    }
    EmitJump(g.code, MnJMP, g.node.count.word, g.node.file, g.node.line);
    return true;
}
