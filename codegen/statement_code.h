// The state of one GenerateStatement invocation, handed to the generator of
// each statement kind, and the helpers they share: child statements and
// child expressions spliced into the output, labels and jumps.
#pragma once
#include <cstdint>

#include "codegen/instr_list.h"
#include "codegen/value_location.h"
#include "core/expr_node.h"

struct StmtGen {
    const ExprNode& node;
    InstrList& code;
    uint32_t busy;
    uint32_t tempOffset;  // running: expressions advance it, child statements start from it
    const ValueLocation* context1;
    const ValueLocation* context2;
    uint32_t x87Depth = 0;
    uint32_t usedRegisters = 0;
};

// One expression of a statement, generated into lists of its own.
struct StatementExpression {
    InstrList code;
    InstrList postCode;
    ValueLocation where;
    uint32_t resultRegisters = 0;
};

// Generates `child` with `busy`, the running temporary offset and the
// statement's context locations; merges its x87 depth and used registers.
bool GenerateChildExpression(StmtGen& g, const ExprNode& child, uint32_t busy, EvalMode mode,
                             uint32_t label, StatementExpression& out);
// Generates `child` in a jump mode and splices its code (jump and post-code
// included) into the output.
bool AppendCondition(StmtGen& g, const ExprNode& child, EvalMode mode, uint32_t label);
// Generates a child statement with the statement's busy set and contexts (or
// the given ones) and splices it into `out` (the output when not given).
bool AppendChildStatement(StmtGen& g, const ExprNode& child);
bool AppendChildStatement(StmtGen& g, const ExprNode& child, uint32_t busy,
                          const ValueLocation* context1, const ValueLocation* context2,
                          InstrList& out);
// Children [first, end) in order.
bool AppendChildStatements(StmtGen& g, size_t first);

// A fresh label number.
uint32_t NewLabel();
// The label number of a StmtLabel node (through its label record); 0 without one.
uint32_t LabelNumberOf(const ExprNode& labelNode);
void EmitLabel(InstrList& code, uint32_t label, uint32_t file, uint32_t line);
// A jump of automatic size to the label.
void EmitJump(InstrList& code, uint32_t opcode, uint32_t label, uint32_t file, uint32_t line);

// Where a pointer's value (a memory location holding it, a register, or an
// address) points: an address location using at most one register, loaded or
// folded into a register picked outside `busy` when needed. False when no
// register is free or the location holds no pointer.
bool PointerTarget(StmtGen& g, const ValueLocation& pointer, uint32_t busy,
                   ValueLocation& address);
// The memory an lvalue location (memory, or an address or register standing
// for it) names, as a memory location; false for a location that names none.
bool LvalueMemory(const ValueLocation& where, ValueLocation& memory);

// The generators of each kind.
bool GenerateVirtualBaseBlock(StmtGen& g);
bool GenerateIf(StmtGen& g);
bool GenerateSwitch(StmtGen& g);
bool GenerateWhile(StmtGen& g);
bool GenerateDoWhile(StmtGen& g);
bool GenerateFor(StmtGen& g);
bool GenerateJump(StmtGen& g);
bool GenerateReturn(StmtGen& g);
bool GenerateStaticGuard(StmtGen& g);
bool GenerateDestructorGuard(StmtGen& g);
bool GenerateElementLoop(StmtGen& g);
bool GenerateZeroFill(StmtGen& g);
bool GenerateStringCopy(StmtGen& g);
bool GenerateTablePointerStore(StmtGen& g);
