// Calls through a function expression and virtual calls through the object's
// table: registers saved around the call, `this` into EBX, the arguments
// pushed last to first, the hidden result pointer of class results, the call
// itself, the removal of _cdecl arguments and the result location.
#include <algorithm>

#include "codegen/assembler.h"
#include "codegen/call_code.h"
#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

// The state of one call while its code is built.
struct CallState {
    CallState(ExprGen& g, uint32_t busy, uint32_t keep) : g(g), busy(busy), keep(keep) {}
    ExprGen& g;
    uint32_t busy;        // shrinks as registers are saved, grows by the object's registers
    uint32_t keep;        // the context locations' registers
    uint32_t argumentBytes = 0;
    bool savedEax = false;
    InstrList thisLoad;   // spliced after the arguments
};

bool IsByteType(uint32_t basic) {
    return basic == KindBool || basic == KindChar || basic == KindUnsignedChar;
}

bool IsDestructorCall(const ExprNode& function) {
    const SymbolRecord* f = CalleeSymbol(function);
    return f && !f->name.empty() && f->name[0] == '~';
}

bool IsDereference(const ExprNode& node) {
    return node.valueClass == ValueOperator && node.value.u32 == OpMul &&
           node.children.size() == 1;
}

void EmitHere(ExprGen& g, InstrList& code, uint32_t opcode,
              std::initializer_list<AsmOperand> operands = {}) {
    Emit(code, opcode, g.node.file, g.node.line, operands);
}

// Prepares the load of the object's address into EBX (spliced after the
// arguments); `address` is LocAddress, LocMemory (a pointer held in memory) or LocRegister. A
// busy EBX is saved when it is loaded, and around a virtual call also when it
// is the object: a this-adjusting entry on the way changes it.
void PrepareThisLoad(CallState& s, const ValueLocation& address, bool virtualCall) {
    ExprGen& g = s.g;
    AsmOperand ebx = RegOperand(OpReg32, RegEBX);
    uint8_t sole = address.kind == LocRegister ? address.base : SoleAddressRegister(address);
    if ((sole != RegEBX || virtualCall) && (s.busy & RegEBX)) {
        EmitHere(g, g.code, MnPUSH, {ebx});
        g.savedRegisters.push_back(RegEBX);
        if (!FunctionCodegen.CurrentFunctionHasThis && !(s.keep & RegEBX))
            s.busy &= ~uint32_t(RegEBX);
    }
    if (sole == RegEBX) return;
    if (sole)
        EmitHere(g, s.thisLoad, MnMOV, {ebx, RegOperand(OpReg32, sole)});
    else if (address.kind == LocMemory)
        EmitHere(g, s.thisLoad, MnMOV, {ebx, MemOperand(OpMem32, address)});
    else if (!address.base && !address.index)
        EmitHere(g, s.thisLoad, MnMOV, {ebx, ImmOperand(OpImm32, address.value.u32, address.target)});
    else
        EmitHere(g, s.thisLoad, MnLEA, {ebx, MemOperand(OpMemNoSize, address)});
}

// Generates the object and prepares `this`; its registers stay busy while
// the arguments are generated.
bool GenerateObject(CallState& s, const ExprNode& object, bool virtualCall) {
    ExprGen& g = s.g;
    const ExprNode& child = IsDereference(object) ? object.children[0] : object;
    GeneratedOperand o;
    if (!GenerateOperand(g, child, s.busy, EvalValue, 0, o)) return false;
    ValueLocation address = o.where;
    if (&child == &object) {
        if (address.kind == LocMemory) address.kind = LocAddress;
        else if (address.kind != LocRegister) return false;
    } else if (address.kind != LocAddress && address.kind != LocMemory &&
               address.kind != LocRegister) {
        return false;
    }
    SpliceInstrList(g.code, o.code);
    g.usedRegisters |= o.usedRegisters | RegEBX;
    PrepareThisLoad(s, address, virtualCall);
    s.busy |= LocationRegisters(address);
    return true;
}

// PUSH of a LocAddress address: the constant, its one register, or an LEA.
bool PushAddress(ExprGen& g, const ValueLocation& where, uint32_t busy) {
    if (!where.base && !where.index) {
        EmitHere(g, g.code, MnPUSH, {ImmOperand(OpImm32, where.value.u32, where.target)});
        return true;
    }
    uint8_t reg = SoleAddressRegister(where);
    if (!reg) {
        reg = PickFreeRegister(busy, 32);
        if (!reg) return false;
        EmitHere(g, g.code, MnLEA, {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, where)});
        g.usedRegisters |= reg;
    }
    EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg32, reg)});
    return true;
}

ValueLocation Displaced(ValueLocation where, int32_t bytes) {
    where.value.i32 += bytes;
    return where;
}

// The field symbol a bit-field argument reads.
const SymbolRecord* BitFieldSymbol(const ExprNode& argument) {
    if (argument.valueClass == ValueMemberSelection && argument.children.size() >= 2)
        return BitFieldSymbol(argument.children[1]);
    return argument.valueClass == ValueNamed ? argument.value.symbol : nullptr;
}

// Pushes an argument held in memory; a class object is copied word by word,
// its last word first, so that the copy takes its rounded size.
bool PushMemory(ExprGen& g, const ExprNode& argument, const ValueLocation& where, uint32_t busy) {
    const TypeDesc& type = argument.type;
    uint32_t basic = GetBasicTypeCode(type);
    if (IsByteType(basic)) {
        uint8_t reg = PickFreeRegister(busy, 8);
        if (!reg) return false;
        EmitHere(g, g.code, MnMOV, {RegOperand(OpReg8, reg), MemOperand(OpMem8, where)});
        EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg32, reg)});
        g.usedRegisters |= reg;
    } else if (basic == KindShort || basic == KindUnsignedShort) {
        EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg16, RegEAX)});
        EmitHere(g, g.code, MnPUSH, {MemOperand(OpMem16, where)});
    } else if (basic == KindDouble) {
        EmitHere(g, g.code, MnPUSH, {MemOperand(OpMem32, Displaced(where, 4))});
        EmitHere(g, g.code, MnPUSH, {MemOperand(OpMem32, where)});
    } else if (GetBitFieldWidth(type) != 0) {
        const SymbolRecord* field = BitFieldSymbol(argument);
        uint8_t reg = PickFreeRegister(busy, 32);
        if (!field || !reg) return false;
        EmitBitFieldLoad(where, g.node.file, g.node.line, reg, *field, g.code);
        EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg32, reg)});
        g.usedRegisters |= reg;
    } else if (GetClassOfType(type) && !IsReferenceType(type)) {
        uint32_t words = (SizeOfType(type, true) + 3) / 4;
        for (uint32_t k = words; k-- > 0;)
            EmitHere(g, g.code, MnPUSH, {MemOperand(OpMem32, Displaced(where, int32_t(4 * k)))});
    } else {
        EmitHere(g, g.code, MnPUSH, {MemOperand(OpMem32, where)});
    }
    return true;
}

// Pushes one generated argument by its location and type.
bool PushArgument(ExprGen& g, const ExprNode& argument, const ValueLocation& where,
                  uint32_t busy) {
    uint32_t basic = GetBasicTypeCode(argument.type);
    switch (where.kind) {
    case LocAddress:
        if (basic == KindDouble) {
            EmitHere(g, g.code, MnPUSH, {ImmOperand(OpImm32, uint32_t(where.value.bits >> 32))});
            EmitHere(g, g.code, MnPUSH, {ImmOperand(OpImm32, where.value.u32)});
        } else if (IsByteType(basic)) {
            EmitHere(g, g.code, MnPUSH, {ImmOperand(OpImm8, where.value.u8)});
        } else if (basic == KindShort || basic == KindUnsignedShort) {
            EmitHere(g, g.code, MnPUSH, {ImmOperand(OpImm32, where.value.u16)});
        } else {
            return PushAddress(g, where, busy);
        }
        return true;
    case LocMemory: return PushMemory(g, argument, where, busy);
    case LocRegister: EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg32, where.base)}); return true;
    case LocFloatStack: {
        AsmOperand esp = RegOperand(OpReg32, RegESP);
        if (basic == KindFloat) {
            EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg32, RegEAX)});
            EmitHere(g, g.code, MnFSTP, {FrameOperand(OpMem32, RegESP, 0)});
        } else {
            EmitHere(g, g.code, MnSUB, {esp, ImmOperand(OpImm32, 8)});
            EmitHere(g, g.code, MnFSTP, {FrameOperand(OpMem64, RegESP, 0)});
        }
        return true;
    }
    case LocFlags:
        EmitHere(g, g.code, MnPUSH, {ImmOperand(OpImm8, 0)});
        EmitHere(g, g.code, SetOpcodeOf(ConditionCode(where.value.u32)),
                 {FrameOperand(OpMem8, RegESP, 0)});
        return true;
    default: return false;
    }
}

// Bytes an argument of the type takes on the stack: class objects and every
// other type rounded up to whole words, 8 for double.
uint32_t ArgumentBytes(const TypeDesc& type) {
    if (GetClassOfType(type) && !IsReferenceType(type)) return (SizeOfType(type, true) + 3) & ~3u;
    return GetBasicTypeCode(type) == KindDouble ? 8 : 4;
}

bool GenerateArguments(CallState& s) {
    ExprGen& g = s.g;
    size_t count = std::min<size_t>(g.node.count.word, g.node.children.size() - 2);
    for (size_t i = count; i-- > 0;) {
        const ExprNode& argument = g.node.children[2 + i];
        GeneratedOperand a;
        if (!GenerateOperand(g, argument, s.busy, EvalValue, 0, a)) return false;
        SpliceInstrList(g.code, a.code);
        g.usedRegisters |= a.usedRegisters;
        s.argumentBytes += ArgumentBytes(argument.type);
        // built in place in the argument area: already on the stack
        if (argument.valueClass == ValueArgumentObject && argument.value.i32 == 0) continue;
        if (!PushArgument(g, argument, a.where, s.busy)) return false;
    }
    return true;
}

// The temporary that receives a class result, its address pushed as the
// hidden first argument, and its destruction into the post-code.
bool PrepareClassResult(CallState& s, size_t firstStatement) {
    ExprGen& g = s.g;
    g.result = TemporaryPlaceOf(g);
    uint32_t offset = uint32_t(-g.result.value.i32);
    EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg32, RegEBP)});
    EmitHere(g, g.code, MnSUB, {FrameOperand(OpMem32, RegESP, 0), ImmOperand(OpImm32, offset)});
    s.argumentBytes += 4;
    return GenerateStatements(g, firstStatement, g.node.children.size(), g.busy, &g.result,
                              g.context2, g.postCode);
}

// CALL through the function child's location.
bool EmitDirectCall(CallState& s, const ExprNode& function) {
    ExprGen& g = s.g;
    // A function reached through a pointer is designated by the pointer's
    // value: the dereference leaves the pointer's location as it is.
    const ExprNode& designator =
        IsDereference(function) && IsFunctionType(function.type) ? function.children[0] : function;
    GeneratedOperand f;
    if (!GenerateOperand(g, designator, s.busy, EvalValue, 0, f)) return false;
    SpliceInstrList(g.code, f.code);
    g.usedRegisters |= f.usedRegisters;
    const ValueLocation& where = f.where;
    auto callRegister = [&](uint8_t reg) {
        EmitHere(g, g.code, MnCALL, {RegOperand(OpReg32, reg)});
        return true;
    };
    switch (where.kind) {
    case LocAddress: {
        if (!where.base && !where.index) {
            bool codeTarget = where.target == CodeAreaTarget ||
                              (where.target > SymbolTargetBias &&
                               IsFunctionType(reinterpret_cast<const SymbolRecord*>(
                                                  uintptr_t(where.target - SymbolTargetBias))->type));
            if (codeTarget) {
                EmitHere(g, g.code, MnCALL, {ImmOperand(OpCodeTarget, where.value.u32, where.target)});
                return true;
            }
        }
        if (uint8_t sole = SoleAddressRegister(where)) return callRegister(sole);
        uint8_t reg = PickFreeRegister(s.busy, 32);
        if (!reg) return false;
        g.usedRegisters |= reg;
        if (!where.base && !where.index)
            EmitHere(g, g.code, MnMOV, {RegOperand(OpReg32, reg),
                                        ImmOperand(OpImm32, where.value.u32, where.target)});
        else
            EmitHere(g, g.code, MnLEA, {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, where)});
        return callRegister(reg);
    }
    case LocMemory: EmitHere(g, g.code, MnCALL, {MemOperand(OpMem32, where)}); return true;
    case LocRegister: return callRegister(where.base);
    default: return false;
    }
}

// Where the value is after the call (the class temporary is set already).
void DescribeResult(CallState& s, bool classResult, bool destructor) {
    ExprGen& g = s.g;
    if (classResult) return;
    uint32_t basic = GetBasicTypeCode(g.node.type);
    g.result = ValueLocation();
    if (basic == KindVoid && !destructor) return;
    if (basic == KindFloat || basic == KindDouble) {
        g.result.kind = LocFloatStack;
        return;
    }
    g.result.kind = LocRegister;
    g.result.base = RegEAX;
}

bool GenerateCallNode(ExprGen& g, bool virtualCall) {
    if (g.node.children.size() < 2) return false;
    const ExprNode& function = g.node.children[0];
    const ExprNode& object = g.node.children[1];
    bool hasObject = object.kind != NodeEmpty;
    bool stdcall = CallingConventionOf(function.type) == CallStdcall;
    bool destructor = IsDestructorCall(function);
    CallState s(g, g.busy, ContextRegisters(g));

    // 1. EAX; ECX and EDX when the callee may change them (a destructor
    // hands the complete object's address back in EDX).
    if (g.busy & RegEAX) {
        SaveAroundCall(g, RegEAX, s.busy, s.keep);
        s.savedEax = true;
    }
    bool scratch =
        stdcall || (!virtualCall && MayChangeScratchRegisters(CalleeSymbol(function), hasObject));
    if (scratch) {
        g.usedRegisters |= RegECX | RegEDX;
        SaveAroundCall(g, RegECX, s.busy, s.keep);
    }
    if (scratch || destructor) {
        g.usedRegisters |= RegEDX;
        SaveAroundCall(g, RegEDX, s.busy, s.keep);
    }
    // 2. to 6.
    if (hasObject && !GenerateObject(s, object, virtualCall)) return false;
    if (!GenerateArguments(s)) return false;
    SymbolRecord* resultClass = GetClassOfType(g.node.type);
    bool classResult = resultClass && !IsReferenceType(g.node.type) && !destructor;
    size_t statements = 2 + std::min<size_t>(g.node.count.word, g.node.children.size() - 2);
    if (classResult && !PrepareClassResult(s, statements)) return false;
    SpliceInstrList(g.code, s.thisLoad);
    if (hasObject) s.busy |= RegEBX;
    // 7. the call
    if (virtualCall) {
        if (!hasObject) return false;
        AsmOperand eax = RegOperand(OpReg32, RegEAX);
        EmitHere(g, g.code, MnMOV, {eax, FrameOperand(OpMem32, RegEBX, 0)});
        EmitHere(g, g.code, MnCALL, {FrameOperand(OpMem32, RegEAX, int32_t(4 * g.node.value.u32))});
    } else if (!EmitDirectCall(s, function)) {
        return false;
    }
    // 8. to 11.
    if (!stdcall && s.argumentBytes)
        EmitHere(g, g.code, MnADD,
                 {RegOperand(OpReg32, RegESP), ImmOperand(OpImm32, s.argumentBytes)});
    g.x87Depth = 8;
    g.usedRegisters |= RegEAX;
    DescribeResult(s, classResult, destructor);
    if (s.savedEax && g.result.kind == LocRegister) {
        uint8_t reg = PickFreeRegister(g.busy, RegisterWidthOf(g.node.type));
        if (!reg) return false;
        EmitHere(g, g.code, MnMOV, {RegOperand(OpReg32, reg), RegOperand(OpReg32, RegEAX)});
        g.usedRegisters |= reg;
        g.result.base = reg;
    }
    return true;
}

}  // namespace

const SymbolRecord* CalleeSymbol(const ExprNode& function) {
    if (function.valueClass == ValueNamed) return function.value.symbol;
    if (function.valueClass == ValueMemberSelection && function.children.size() >= 2)
        return CalleeSymbol(function.children[1]);
    return nullptr;
}

uint8_t SoleAddressRegister(const ValueLocation& where) {
    if (where.kind != LocAddress || where.value.i32 != 0 || where.target) return 0;
    if (where.base && !where.index) return where.base;
    if (!where.base && where.index && where.scale == 1) return where.index;
    return 0;
}

AsmOperand FunctionCodeTarget(const SymbolRecord& function) {
    if (function.address != -1)
        return ImmOperand(OpCodeTarget, uint32_t(function.address), CodeAreaTarget);
    return ImmOperand(OpCodeTarget, 0,
                      uint32_t(reinterpret_cast<uintptr_t>(&function)) + SymbolTargetBias);
}

uint32_t CallingConventionOf(const TypeDesc& functionType) {
    for (const TypeModifier& m : functionType.modifiers) {
        if (m.kind == ModFunction) {
            uint32_t convention = m.argument.word & CallConventionMask;
            return convention == CallStdcall ? CallStdcall : CallCdecl;
        }
        if (m.kind != ModPointer && m.kind != ModConst && m.kind != ModVolatile &&
            m.kind != ModClassMember)
            break;
    }
    return CallCdecl;
}

bool MayChangeScratchRegisters(const SymbolRecord* f, bool hasObject) {
    if (hasObject) return false;
    if (!f || !IsFunctionType(f->type)) return true;  // through a pointer: anything
    bool member = f->parent && f->parent->kind == SymClass && !(f->flags & FlagStatic);
    return !member && f->state != StateDefined;
}

void SaveAroundCall(ExprGen& g, uint8_t reg, uint32_t& busy, uint32_t keep) {
    if (!(busy & reg)) return;
    EmitHere(g, g.code, MnPUSH, {RegOperand(OpReg32, reg)});
    g.savedRegisters.push_back(reg);
    if (!(keep & reg)) busy &= ~uint32_t(reg);
}

uint32_t ContextRegisters(const ExprGen& g) {
    uint32_t regs = 0;
    if (g.context1) regs |= LocationRegisters(*g.context1);
    if (g.context2) regs |= LocationRegisters(*g.context2);
    return regs;
}

bool GenerateCall(ExprGen& g) { return GenerateCallNode(g, false); }
bool GenerateVirtualCall(ExprGen& g) { return GenerateCallNode(g, true); }
