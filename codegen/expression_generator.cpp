// GenerateExpression: the dispatch by value class and operator code, and the
// end step every successful invocation runs.
#include "codegen/codegen_services.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "parser/expressions/expression_services.h"

namespace {

using FamilyGenerator = bool (*)(ExprGen&);

// Value classes 0 to 14; operator nodes (11) are dispatched by their code.
const FamilyGenerator ValueClassFamilies[] = {
    GenerateNone,         GenerateConstant,        GenerateNamedEntity,
    GenerateStringLiteral, GenerateMemberSelection, GenerateCall,
    GenerateVirtualCall,  GenerateNew,             GenerateDelete,
    GenerateBoundTemporary, GenerateInPlaceTemporary, nullptr,
    GenerateContextLocation, GenerateCompoundResult, GenerateLastingTemporary,
};
constexpr uint32_t HighestFamilyClass = ValueLastingTemporary;

// The family of an operator node; null for codes no tree given here holds.
FamilyGenerator OperatorFamily(uint32_t code, size_t operandCount) {
    switch (code) {
    case OpComma: return GenerateCommaOperator;
    case OpAssign: case OpAddAssign: case OpSubAssign: case OpShlAssign: case OpShrAssign:
    case OpAndAssign: case OpXorAssign: case OpOrAssign: case OpIncrement: case OpDecrement:
        return GenerateAssignmentIncrement;
    case OpConditional: case OpLogicalOr: case OpLogicalAnd: case OpNot: case OpEqual:
    case OpNotEqual: case OpLess: case OpGreater: case OpLessEqual: case OpGreaterEqual:
        return GenerateComparisonLogicalConditional;
    case OpBitAnd: case OpMul:
        return operandCount == 1 ? GenerateAdditiveOrAddress : GenerateBitwiseShiftMultiplicative;
    case OpBitOr: case OpBitXor: case OpShr: case OpShl: case OpBitNot: case OpDiv: case OpMod:
        return GenerateBitwiseShiftMultiplicative;
    case OpAdd: case OpSub: return GenerateAdditiveOrAddress;
    case OpCast: case OpStaticCast: case OpConstCast: case OpReinterpretCast:
        return GenerateConversion;
    default: return nullptr;
    }
}

// The arithmetic operator a compound assignment *=, /= or %= stands for; 0 otherwise.
uint32_t RewrittenOperator(uint32_t code) {
    switch (code) {
    case OpMulAssign: return OpMul;
    case OpDivAssign: return OpDiv;
    case OpModAssign: return OpMod;
    default: return 0;
    }
}

// a op= b as a = a op b, at the position of the original node.
ExprNode RewriteCompoundAssignment(const ExprNode& node, uint32_t code) {
    ExprNode assign;
    assign.kind = NodeExpression;
    assign.valueClass = ValueOperator;
    assign.value.u32 = OpAssign;
    assign.type = node.type;
    assign.lvalue = 0;
    assign.column = node.column;
    if (!node.children.empty()) assign.children.push_back(node.children[0]);
    assign.children.push_back(node);
    assign.children.back().value.u32 = code;
    SetNodePosition(assign, node.file, node.line);
    return assign;
}

FamilyGenerator FamilyOf(const ExprNode& node) {
    if (node.valueClass == ValueOperator || node.valueClass > HighestFamilyClass)
        return OperatorFamily(node.value.u32, node.children.size());
    return ValueClassFamilies[node.valueClass];
}

enum class JumpDecision { Conditional, Always, Never };

// Steps 2 of the end step: a value in the jump modes becomes flags or a decision.
JumpDecision PrepareCondition(ExprGen& g) {
    ValueLocation& r = g.result;
    const uint32_t file = g.node.file, line = g.node.line;
    switch (r.kind) {
    case LocAddress: {
        bool truth = r.value.u8 != 0;
        return (g.mode == EvalJumpIfTrue) == truth ? JumpDecision::Always : JumpDecision::Never;
    }
    case LocRegister:
        if (r.base & (RegEAX | RegEBX | RegECX | RegEDX))
            Emit(g.code, MnOR, file, line, {RegOperand(OpReg8, r.base), RegOperand(OpReg8, r.base)});
        else  // no byte form: test the low byte of the whole register
            Emit(g.code, MnTEST, file, line, {RegOperand(OpReg32, r.base), ImmOperand(OpImm32, 0xFF)});
        break;
    case LocMemory:
        Emit(g.code, MnCMP, file, line, {MemOperand(OpMem8, r), ImmOperand(OpImm8, 0)});
        break;
    default: return JumpDecision::Conditional;
    }
    r = ValueLocation();
    r.kind = LocFlags;
    r.value.u32 = CondNotEqual;
    return JumpDecision::Conditional;
}

// The end step after a family has generated the node.
bool FinishExpression(ExprGen& g) {
    g.resultRegisters |= LocationRegisters(g.result);
    const uint32_t file = g.node.file, line = g.node.line;
    bool jumping = (g.mode == EvalJumpIfTrue || g.mode == EvalJumpIfFalse) &&
                   g.result.kind != LocNone;
    if (jumping && g.result.kind == LocFloatStack) return false;  // no flags to jump on
    JumpDecision decision = jumping ? PrepareCondition(g) : JumpDecision::Never;
    for (auto reg = g.savedRegisters.rbegin(); reg != g.savedRegisters.rend(); ++reg)
        Emit(g.code, MnPOP, file, line, {RegOperand(OpReg32, *reg)});
    g.savedRegisters.clear();
    if (!jumping) return true;
    bool conditional = decision == JumpDecision::Conditional;
    if (g.postCode.head) {
        if (conditional) Emit(g.code, MnPUSHFD, file, line);
        SpliceInstrList(g.code, g.postCode);
        if (conditional) Emit(g.code, MnPOPFD, file, line);
    }
    if (decision == JumpDecision::Always)
        Emit(g.code, MnJMP, file, line, {LabelOperand(g.label)});
    else if (conditional)
        Emit(g.code, JumpOpcodeOf(ConditionCode(g.result.value.u32), g.mode), file, line,
             {LabelOperand(g.label)});
    return true;
}

}  // namespace

bool GenerateExpression(const ExprNode& node, InstrList& code, ValueLocation& result,
                        uint32_t busy, uint32_t& x87Depth, uint32_t& resultRegisters,
                        uint32_t& usedRegisters, uint32_t& tempOffset, EvalMode mode,
                        uint32_t label, InstrList& postCode, const ValueLocation* context1,
                        const ValueLocation* context2) {
    ClearInstrList(code);
    x87Depth = 0;
    resultRegisters = 0;
    usedRegisters = 0;
    result = ValueLocation();
    if (node.valueClass == ValueOperator) {
        if (uint32_t code2 = RewrittenOperator(node.value.u32)) {
            ExprNode rewritten = RewriteCompoundAssignment(node, code2);
            return GenerateExpression(rewritten, code, result, busy, x87Depth, resultRegisters,
                                      usedRegisters, tempOffset, mode, label, postCode,
                                      context1, context2);
        }
    }
    FamilyGenerator family = FamilyOf(node);
    if (!family) return false;
    ExprGen g{node, code, result, postCode, busy, tempOffset, mode, label, context1, context2};
    if (!family(g) || !FinishExpression(g)) return false;
    x87Depth = g.x87Depth;
    resultRegisters = g.resultRegisters;
    usedRegisters = g.usedRegisters;
    tempOffset = g.tempOffset;
    return true;
}
