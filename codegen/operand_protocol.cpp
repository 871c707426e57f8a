// The helpers every expression family shares: operands in lists of their own,
// the spill-and-retry protocol of two-operand nodes, temporaries, and the
// instructions chosen from a condition code.
#include <algorithm>

#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "codegen/expression_context.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "core/type_queries.h"

namespace {

struct ConditionInstructions {
    uint32_t set, jumpWhenTrue, jumpWhenFalse;
};

// By ConditionCode.
const ConditionInstructions ConditionTable[] = {
    {MnSETA, MnJA, MnJBE},   {MnSETB, MnJB, MnJAE},   {MnSETAE, MnJAE, MnJB},
    {MnSETBE, MnJBE, MnJA},  {MnSETG, MnJG, MnJLE},   {MnSETL, MnJL, MnJGE},
    {MnSETGE, MnJGE, MnJL},  {MnSETLE, MnJLE, MnJG},  {MnSETE, MnJE, MnJNE},
    {MnSETNE, MnJNE, MnJE},
};
static_assert(sizeof ConditionTable / sizeof ConditionTable[0] == ConditionCodeCount,
              "one row per condition code");

// The deepest temporary offset handed out while the innermost operand pair
// generates its second operand (whose scratch slots are given back when it
// is done, but whose code still uses them).
uint32_t DeepestTemporary = 0;

// Step 5 of the protocol: the first operand leaves the x87 stack when the
// second needs all of it; otherwise the deeper of the two settles the depth.
// The first operand's slot lies below every temporary of the second, whose
// code runs while the slot holds the value.
void SettleFloatDepth(ExprGen& g, GeneratedOperand& a, const GeneratedOperand& b,
                      uint32_t secondsDeepest) {
    bool firstOnStack = a.where.kind == LocFloatStack;
    if (firstOnStack && b.x87Depth >= 8) {
        uint32_t size = GetBasicTypeCode(g.node.type) == KindFloat ? 4 : 8;
        g.tempOffset = std::max(g.tempOffset, secondsDeepest);
        uint32_t offset = AllocateTemporary(g, size);
        AsmOperand slot = FrameOperand(size == 4 ? OpMem32 : OpMem64, RegEBP, -int32_t(offset));
        Emit(a.code, MnFSTP, g.node.file, g.node.line, {slot});
        a.where = ValueLocation();
        a.where.kind = LocMemory;
        a.where.base = RegEBP;
        a.where.value.i32 = -int32_t(offset);
        a.resultRegisters = 0;
        g.x87Depth = std::max(g.x87Depth, 8u);
        return;
    }
    uint32_t depth = std::max(a.x87Depth, b.x87Depth);
    if (firstOnStack) depth = std::max(depth, b.x87Depth + 1);
    g.x87Depth = std::max(g.x87Depth, depth);
}

}  // namespace

uint32_t SetOpcodeOf(ConditionCode code) { return ConditionTable[code % ConditionCodeCount].set; }

uint32_t JumpOpcodeOf(ConditionCode code, EvalMode mode) {
    const ConditionInstructions& row = ConditionTable[code % ConditionCodeCount];
    return mode == EvalJumpIfTrue ? row.jumpWhenTrue : row.jumpWhenFalse;
}

uint32_t RegisterWidthOf(const TypeDesc& type) {
    switch (GetBasicTypeCode(type)) {
    case KindBool: case KindChar: case KindUnsignedChar: return 8;
    default: return 32;
    }
}

uint32_t AllocateTemporary(ExprGen& g, uint32_t size) {
    g.tempOffset += (size + 3) & ~3u;
    FunctionCodegen.CurrentFrameSize = std::max(FunctionCodegen.CurrentFrameSize, g.tempOffset);
    DeepestTemporary = std::max(DeepestTemporary, g.tempOffset);
    return g.tempOffset;
}

bool GenerateOperand(ExprGen& g, const ExprNode& child, uint32_t busy, EvalMode mode,
                     uint32_t label, GeneratedOperand& out) {
    if (TakeReadyOperand(g, child, busy, mode, label, out)) return true;
    // A fresh post-code list, so that a failed attempt leaves nothing behind.
    InstrList postCode;
    ExprGen e{child,        out.code, out.where, postCode,   busy,
              g.tempOffset, mode,     label,     g.context1, g.context2};
    bool generated = GenerateExpressionFor(e);
    out.x87Depth = e.x87Depth;
    out.resultRegisters = e.resultRegisters;
    out.usedRegisters = e.usedRegisters;
    if (!generated) return false;
    g.tempOffset = e.tempOffset;
    SpliceInstrList(g.postCode, postCode);
    return true;
}

bool MaterialiseFlags(ExprGen& g, GeneratedOperand& operand, uint32_t busy) {
    if (operand.where.kind != LocFlags) return true;
    uint8_t reg = PickFreeRegister(busy, 8);
    if (!reg) return false;
    Emit(operand.code, SetOpcodeOf(ConditionCode(operand.where.value.u32)), g.node.file,
         g.node.line, {RegOperand(OpReg8, reg)});
    operand.where = ValueLocation();
    operand.where.kind = LocRegister;
    operand.where.base = reg;
    operand.resultRegisters = reg;
    operand.usedRegisters |= reg;
    return true;
}

bool GenerateOperandPair(ExprGen& g, const ExprNode& first, const ExprNode& second,
                         GeneratedOperand& a, GeneratedOperand& b) {
    if (!GenerateOperand(g, first, g.busy, EvalValue, 0, a)) return false;
    // The second operand's code may set the flags itself (a comparison, !),
    // so a flag result of the first is kept in a byte register across it.
    if (!MaterialiseFlags(g, a, g.busy)) return false;
    uint32_t outerDeepest = DeepestTemporary;
    DeepestTemporary = g.tempOffset;
    bool generated;
    while (!(generated = GenerateOperand(g, second, g.busy | a.resultRegisters, EvalValue, 0, b))) {
        if (!SpillOperand(a.where, &g.spills, second.file, second.line, a.code,
                          a.resultRegisters))
            break;
    }
    uint32_t secondsDeepest = DeepestTemporary;
    DeepestTemporary = std::max(outerDeepest, secondsDeepest);
    if (!generated) return false;
    if (!RestoreSpilledRegisters(g.spills, g.busy, b.code, second.file, second.line, &b.where,
                                 &b.resultRegisters, RegisterWidthOf(first.type)))
        return false;
    g.usedRegisters |= a.usedRegisters | b.usedRegisters | a.resultRegisters | b.resultRegisters;
    SettleFloatDepth(g, a, b, secondsDeepest);
    SpliceInstrList(g.code, a.code);
    SpliceInstrList(g.code, b.code);
    return true;
}
