// GenerateExpression: the dispatch by value class and operator code, and the
// end step every successful invocation runs.
#include <utility>
#include <vector>

#include "codegen/codegen_services.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/operator_support.h"
#include "core/diagnostics.h"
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
static_assert(sizeof ValueClassFamilies / sizeof ValueClassFamilies[0] == HighestFamilyClass + 1,
              "one family per value class");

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

// A left operand (or, below a comma, a left statement) generated ahead of
// its parent, with the inputs it was generated with.
struct ReadyLeft {
    const ExprNode* node = nullptr;  // null once taken, or when nothing is ready
    bool asStatement = false;
    uint32_t busy = 0;
    EvalMode mode = EvalValue;
    uint32_t label = 0;
    uint32_t tempOffsetBefore = 0;
    uint32_t tempOffsetAfter = 0;
    const ValueLocation* context1 = nullptr;
    const ValueLocation* context2 = nullptr;
    GeneratedOperand operand;  // a statement: its code, x87 depth and used registers
    InstrList postCode;
};

// The ready left operand of the node being generated by the innermost work list.
ReadyLeft* Ready = nullptr;

bool ReadyFor(const ExprNode& node, bool asStatement, uint32_t busy, uint32_t tempOffset,
              const ValueLocation* context1, const ValueLocation* context2) {
    return Ready && Ready->node == &node && Ready->asStatement == asStatement &&
           Ready->busy == busy && Ready->tempOffsetBefore == tempOffset &&
           Ready->context1 == context1 && Ready->context2 == context2;
}

// One node of a left spine and the mode, label and form it is generated in.
struct SpineStep {
    const ExprNode* node;
    EvalMode mode;
    uint32_t label;
    bool asStatement;
};

bool IsOperatorNode(const ExprNode& node, uint32_t code) {
    return node.valueClass == ValueOperator && node.value.u32 == code && node.children.size() == 2;
}

// How the family of `step`'s node generates its left operand, when that is
// the first thing it does (with the node's own busy registers, temporaries
// and contexts) and a failure there fails the node at once: the two-operand
// arithmetic, bitwise, shift and comparison operators and the conversions
// (which the front end puts between the links of a chain) take it as a
// value, && and || in the jump mode it decides, and the comma operator as a
// statement. False for every other node.
bool LeftOperandFirst(const SpineStep& step, SpineStep& left) {
    const ExprNode& node = *step.node;
    if (node.valueClass != ValueOperator || node.children.empty()) return false;
    left = {&node.children[0], EvalValue, 0, false};
    switch (node.value.u32) {
    case OpCast: case OpStaticCast: case OpConstCast: case OpReinterpretCast: return true;
    default: break;
    }
    if (node.children.size() != 2) return false;
    switch (node.value.u32) {
    case OpAdd: case OpSub: case OpMul: case OpDiv: case OpBitAnd: case OpBitOr: case OpBitXor:
    case OpShl: case OpShr: case OpEqual: case OpNotEqual: case OpLess: case OpGreater:
    case OpLessEqual: case OpGreaterEqual:
        return true;
    case OpMod: return !IsFloatingType(node.type);
    case OpLogicalOr: case OpLogicalAnd: {
        EvalMode decisive = node.value.u32 == OpLogicalOr ? EvalJumpIfTrue : EvalJumpIfFalse;
        if (step.mode != decisive) return false;
        left.mode = step.mode;
        left.label = step.label;
        return true;
    }
    case OpComma:
        if (!IsOperatorNode(node.children[0], OpComma) || node.children[0].kind != NodeExpression)
            return false;
        left.mode = EvalDiscard;
        left.asStatement = true;
        return true;
    default: return false;
    }
}

// The node by its family and the end step; the caller has handled the rewrite
// of a compound assignment.
bool GenerateNode(const ExprNode& node, InstrList& code, ValueLocation& result, uint32_t busy,
                  uint32_t& x87Depth, uint32_t& resultRegisters, uint32_t& usedRegisters,
                  uint32_t& tempOffset, EvalMode mode, uint32_t label, InstrList& postCode,
                  const ValueLocation* context1, const ValueLocation* context2) {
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

// Makes the ready left operand of the spine's step i - 1 by generating step i
// (whose own left operand, if any, is ready in `below`).
bool GenerateSpineStep(const SpineStep& step, ReadyLeft& below, ReadyLeft& out, uint32_t busy,
                       uint32_t tempOffset, const ValueLocation* context1,
                       const ValueLocation* context2) {
    out = ReadyLeft();
    out.asStatement = step.asStatement;
    out.busy = busy;
    out.mode = step.mode;
    out.label = step.label;
    out.tempOffsetBefore = out.tempOffsetAfter = tempOffset;
    out.context1 = context1;
    out.context2 = context2;
    ReadyLeft* outer = Ready;
    Ready = &below;
    GeneratedOperand& o = out.operand;
    bool generated =
        step.asStatement
            ? GenerateStatement(*step.node, o.code, busy, o.x87Depth, o.usedRegisters, tempOffset,
                                context1, context2)
            : GenerateNode(*step.node, o.code, o.where, busy, o.x87Depth, o.resultRegisters,
                           o.usedRegisters, out.tempOffsetAfter, step.mode, step.label,
                           out.postCode, context1, context2);
    Ready = outer;
    out.node = step.node;
    return generated;
}

}  // namespace

bool TakeReadyOperand(ExprGen& g, const ExprNode& child, uint32_t busy, EvalMode mode,
                      uint32_t label, GeneratedOperand& out) {
    if (!ReadyFor(child, false, busy, g.tempOffset, g.context1, g.context2) ||
        Ready->mode != mode || Ready->label != label)
        return false;
    Ready->node = nullptr;
    out = std::move(Ready->operand);
    g.tempOffset = Ready->tempOffsetAfter;
    SpliceInstrList(g.postCode, Ready->postCode);
    return true;
}

bool TakeReadyStatement(const ExprNode& statement, InstrList& code, uint32_t busy,
                        uint32_t& x87Depth, uint32_t& usedRegisters, uint32_t tempOffset,
                        const ValueLocation* context1, const ValueLocation* context2) {
    if (!ReadyFor(statement, true, busy, tempOffset, context1, context2)) return false;
    Ready->node = nullptr;
    ClearInstrList(code);
    SpliceInstrList(code, Ready->operand.code);
    x87Depth = Ready->operand.x87Depth;
    usedRegisters = Ready->operand.usedRegisters;
    return true;
}

bool GenerateExpressionFor(ExprGen& e) {
    const ExprNode& node = e.node;
    ClearInstrList(e.code);
    e.x87Depth = 0;
    e.resultRegisters = 0;
    e.usedRegisters = 0;
    e.result = ValueLocation();
    // What remains recursive here is the source's own nesting (operands on the
    // right, parentheses, unary operators, call arguments), which the parser's
    // guard bounds on its own frames: where this walk's frames do not fit in
    // the thread's stack, it stops with the same diagnostic.
    if (ThreadStackGuard()) return false;
    if (node.valueClass == ValueOperator) {
        if (uint32_t code2 = RewrittenOperator(node.value.u32)) {
            ExprNode rewritten = RewriteCompoundAssignment(node, code2);
            return GenerateExpression(rewritten, e.code, e.result, e.busy, e.x87Depth,
                                      e.resultRegisters, e.usedRegisters, e.tempOffset, e.mode,
                                      e.label, e.postCode, e.context1, e.context2);
        }
    }
    // A node whose left operand a work list has made ready is generated alone.
    bool leftReady = !node.children.empty() && Ready && Ready->node == &node.children[0];
    std::vector<SpineStep> spine{{&node, e.mode, e.label, false}};
    for (SpineStep left; !leftReady && LeftOperandFirst(spine.back(), left);)
        spine.push_back(left);
    if (spine.size() == 1)
        return GenerateNode(node, e.code, e.result, e.busy, e.x87Depth, e.resultRegisters,
                            e.usedRegisters, e.tempOffset, e.mode, e.label, e.postCode, e.context1,
                            e.context2);
    // The left spine from its innermost node outwards, each node's result
    // ready for its parent, so that the depth of the recursion does not grow
    // with the length of a chain. The order of the work is that of the
    // recursion it replaces, so the code is the same.
    ReadyLeft ready[2];
    size_t current = 0;
    for (size_t i = spine.size() - 1; i > 0; --i, current ^= 1)
        if (!GenerateSpineStep(spine[i], ready[current ^ 1], ready[current], e.busy, e.tempOffset,
                               e.context1, e.context2))
            return false;
    ReadyLeft* outer = Ready;
    Ready = &ready[current ^ 1];
    bool generated =
        GenerateNode(node, e.code, e.result, e.busy, e.x87Depth, e.resultRegisters, e.usedRegisters,
                     e.tempOffset, e.mode, e.label, e.postCode, e.context1, e.context2);
    Ready = outer;
    return generated;
}

bool GenerateExpression(const ExprNode& node, InstrList& code, ValueLocation& result, uint32_t busy,
                        uint32_t& x87Depth, uint32_t& resultRegisters, uint32_t& usedRegisters,
                        uint32_t& tempOffset, EvalMode mode, uint32_t label, InstrList& postCode,
                        const ValueLocation* context1, const ValueLocation* context2) {
    ExprGen e{node, code, result, postCode, busy, tempOffset, mode, label, context1, context2};
    bool generated = GenerateExpressionFor(e);
    x87Depth = e.x87Depth;
    resultRegisters = e.resultRegisters;
    usedRegisters = e.usedRegisters;
    tempOffset = e.tempOffset;
    return generated;
}
