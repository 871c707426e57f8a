// Temporary body until statement code generation is built: an empty statement
// generates nothing, every other statement fails with no code.
#include "codegen/instr_list.h"
#include "codegen/statement_code.h"
#include "core/statement_records.h"

bool GenerateStatement(const ExprNode& node, InstrList& code, uint32_t, uint32_t& x87Depth,
                       uint32_t& usedRegisters, uint32_t, const ValueLocation*,
                       const ValueLocation*) {
    ClearInstrList(code);
    x87Depth = 0;
    usedRegisters = 0;
    return node.kind == StmtEmpty;
}
