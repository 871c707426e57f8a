// Statement code generation for the statements expressions carry: an
// expression statement and an empty statement. Other kinds fail.
#include "codegen/codegen_services.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/statement_records.h"

// Resets the caller's list and both counters, then passes an expression statement to
// GenerateExpression in discard mode. Post-code is collected in a list of its own and spliced on
// last, so it runs after the expression.
bool GenerateStatement(const ExprNode& statement, InstrList& code, uint32_t busy,
                       uint32_t& x87Depth, uint32_t& usedRegisters, uint32_t tempOffset,
                       const ValueLocation* context1, const ValueLocation* context2) {
    ClearInstrList(code);
    x87Depth = 0;
    usedRegisters = 0;
    if (statement.kind == StmtEmpty) return true;
    if (statement.kind != StmtExpression) return false;
    InstrList postCode;
    ValueLocation where;
    uint32_t resultRegisters = 0;
    if (!GenerateExpression(statement, code, where, busy, x87Depth, resultRegisters,
                            usedRegisters, tempOffset, EvalDiscard, 0, postCode, context1,
                            context2))
        return false;
    // A discarded result in ST0 would otherwise stay on the x87 stack, so this FSTP pops it before
    // the post-code runs.
    if (where.kind == LocFloatStack) {
        AsmOperand top{};
        top.kind = OpFpuReg;
        Emit(code, MnFSTP, statement.file, statement.line, {top});
    }
    SpliceInstrList(code, postCode);
    return true;
}
