// Selection, iteration and jump statements: conditions that jump to their
// labels, the switch's compare chain, loops and break/continue/goto.
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "codegen/statement_code.h"
#include "core/statement_records.h"

namespace {

const ExprNode& Child(const StmtGen& g, size_t i) { return g.node.children[i]; }

bool HasChildren(const StmtGen& g, size_t count) { return g.node.children.size() >= count; }

// The selector as an operand of CMP: its register or its memory word. A
// constant is first loaded into a free register.
bool SelectorOperand(StmtGen& g, const ValueLocation& where, const ExprNode& selector,
                     AsmOperand& operand) {
    switch (where.kind) {
    case LocRegister:
        operand = RegOperand(OpReg32, where.base);
        return true;
    case LocMemory:
        operand = MemOperand(OpMem32, where);
        return true;
    case LocAddress: {
        if (where.base || where.index) return false;
        uint8_t reg = PickFreeRegister(g.busy, 32);
        if (!reg) return false;
        Emit(g.code, MnMOV, selector.file, selector.line,
             {RegOperand(OpReg32, reg), ImmOperand(OpImm32, where.value.u32, where.target)});
        g.usedRegisters |= reg;
        operand = RegOperand(OpReg32, reg);
        return true;
    }
    default: return false;
    }
}

// A selector with post-code is kept on the stack across it and popped into a
// free register.
bool KeepSelectorAcrossPostCode(StmtGen& g, StatementExpression& s, const ExprNode& selector) {
    const uint32_t file = selector.file, line = selector.line;
    if (s.where.kind == LocRegister)
        Emit(g.code, MnPUSH, file, line, {RegOperand(OpReg32, s.where.base)});
    else if (s.where.kind == LocMemory)
        Emit(g.code, MnPUSH, file, line, {MemOperand(OpMem32, s.where)});
    else
        return false;
    SpliceInstrList(g.code, s.postCode);
    uint8_t reg = PickFreeRegister(g.busy, 32);
    if (!reg) return false;
    Emit(g.code, MnPOP, file, line, {RegOperand(OpReg32, reg)});
    g.usedRegisters |= reg;
    s.where = ValueLocation();
    s.where.kind = LocRegister;
    s.where.base = reg;
    return true;
}

}  // namespace

// Children: condition, then-statement, else-statement when there is one.
bool GenerateIf(StmtGen& g) {
    if (!HasChildren(g, 2)) return false;
    bool withElse = g.node.children.size() >= 3;
    uint32_t elseLabel = NewLabel();
    uint32_t endLabel = withElse ? NewLabel() : elseLabel;
    if (!AppendCondition(g, Child(g, 0), EvalJumpIfFalse, elseLabel)) return false;
    if (!AppendChildStatement(g, Child(g, 1))) return false;
    if (withElse) {
        const ExprNode& then = Child(g, 1);
        EmitJump(g.code, MnJMP, endLabel, then.file, then.line);
        EmitLabel(g.code, elseLabel, then.file, then.line);
        if (!AppendChildStatement(g, Child(g, 2))) return false;
    }
    EmitLabel(g.code, endLabel, g.node.file, g.node.line);
    return true;
}

// Children: selector, body (which places the case labels), end label. The
// dispatch is a chain of compares in source order, then a jump to the
// default or, without one, to the end.
bool GenerateSwitch(StmtGen& g) {
    if (!HasChildren(g, 3)) return false;
    const ExprNode& selector = Child(g, 0);
    StatementExpression s;
    if (!GenerateChildExpression(g, selector, g.busy, EvalValue, 0, s)) return false;
    SpliceInstrList(g.code, s.code);
    bool constant = s.where.kind == LocAddress;
    if (s.postCode.head && !constant && !KeepSelectorAcrossPostCode(g, s, selector)) return false;
    SpliceInstrList(g.code, s.postCode);
    AsmOperand operand;
    if (!SelectorOperand(g, s.where, selector, operand)) return false;
    const std::vector<CaseEntry>& cases = g.node.caseTable;
    for (size_t i = 1; i < cases.size(); ++i) {
        Emit(g.code, MnCMP, selector.file, selector.line,
             {operand, ImmOperand(OpImm32, static_cast<uint32_t>(cases[i].value))});
        EmitJump(g.code, MnJZ, cases[i].label, selector.file, selector.line);
    }
    uint32_t fallback = !cases.empty() && cases[0].label ? cases[0].label : LabelNumberOf(Child(g, 2));
    EmitJump(g.code, MnJMP, fallback, g.node.file, g.node.line);
    return AppendChildStatement(g, Child(g, 1)) && AppendChildStatement(g, Child(g, 2));
}

// Children: top label, condition, body, an empty node, end label.
bool GenerateWhile(StmtGen& g) {
    if (!HasChildren(g, 5)) return false;
    if (!AppendChildStatement(g, Child(g, 0))) return false;
    if (!AppendCondition(g, Child(g, 1), EvalJumpIfFalse, LabelNumberOf(Child(g, 4)))) return false;
    if (!AppendChildStatement(g, Child(g, 2))) return false;
    EmitJump(g.code, MnJMP, LabelNumberOf(Child(g, 0)), g.node.file, g.node.line);
    return AppendChildStatement(g, Child(g, 4));
}

// Children: body, continue label, condition, end label.
bool GenerateDoWhile(StmtGen& g) {
    if (!HasChildren(g, 4)) return false;
    uint32_t top = NewLabel();
    EmitLabel(g.code, top, g.node.file, g.node.line);
    return AppendChildStatement(g, Child(g, 0)) && AppendChildStatement(g, Child(g, 1)) &&
           AppendCondition(g, Child(g, 2), EvalJumpIfTrue, top) &&
           AppendChildStatement(g, Child(g, 3));
}

// Children: condition or empty, body, continue label, step or empty, end
// label, then the init-statements.
bool GenerateFor(StmtGen& g) {
    if (!HasChildren(g, 5)) return false;
    if (!AppendChildStatements(g, 5)) return false;
    uint32_t top = NewLabel();
    EmitLabel(g.code, top, g.node.file, g.node.line);
    const ExprNode& condition = Child(g, 0);
    if (condition.kind != NodeEmpty &&
        !AppendCondition(g, condition, EvalJumpIfFalse, LabelNumberOf(Child(g, 4))))
        return false;
    if (!AppendChildStatement(g, Child(g, 1)) || !AppendChildStatement(g, Child(g, 2)))
        return false;
    const ExprNode& step = Child(g, 3);
    if (step.kind != NodeEmpty && !AppendChildStatement(g, step)) return false;
    EmitJump(g.code, MnJMP, top, step.file, step.line);
    return AppendChildStatement(g, Child(g, 4));
}

// break, continue, goto: the clean-up, then the jump.
bool GenerateJump(StmtGen& g) {
    if (!AppendChildStatements(g, 0)) return false;
    EmitJump(g.code, MnJMP, g.node.count.word, g.node.file, g.node.line);
    return true;
}
