// GenerateStatement: the dispatch by statement kind, blocks, labels,
// destruction markers and expression statements, and the helpers every
// statement kind shares.
#include "codegen/statement_code.h"

#include "codegen/asm_bridge.h"
#include "codegen/codegen_services.h"
#include "codegen/expression_context.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "core/compile_state.h"
#include "core/statement_records.h"
#include "core/symbol_record.h"

namespace {

// Lets a marker instruction carry its scope or label record as a plain immediate word.
uint32_t WordOf(const void* record) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
}

// StmtBlock: the block's statements between the markers of its scope record.
bool GenerateBlockStatement(StmtGen& g) {
    const SymbolRecord* scope = g.node.value.symbol;
    // A block without a scope record still generates its statements, only without markers.
    if (scope)
        Emit(g.code, AsmOpBlockStart, g.node.file, g.node.line, {ImmOperand(OpNone, WordOf(scope))});
    if (!AppendChildStatements(g, 0)) return false;
    if (scope)
        Emit(g.code, AsmOpBlockEnd, g.node.file, g.node.line, {ImmOperand(OpNone, WordOf(scope))});
    return true;
}

// StmtLabel: a user label naming its label record.
bool GenerateLabelStatement(StmtGen& g) {
    if (const SymbolRecord* label = g.node.count.record)
        Emit(g.code, AsmOpUserLabel, g.node.file, g.node.line, {ImmOperand(OpNone, WordOf(label))});
    return true;
}

// StmtDestructionMarker: the object's destruction statements.
bool GenerateDestructionMarker(StmtGen& g) { return AppendChildStatements(g, 0); }

// StmtExpression: the expression for its effect; a floating result is popped.
bool GenerateExpressionStatement(StmtGen& g) {
    StatementExpression e;
    // The statement node itself is passed as the expression, not one of its children.
    if (!GenerateChildExpression(g, g.node, g.busy, EvalDiscard, 0, e)) return false;
    SpliceInstrList(g.code, e.code);
    if (e.where.kind == LocFloatStack) {
        // The zeroed operand means ST0, so FSTP stores the top onto itself and pops it. This comes
        // before the post-code, which therefore runs without the unused value on the x87 stack.
        AsmOperand top{};
        top.kind = OpFpuReg;
        Emit(g.code, MnFSTP, g.node.file, g.node.line, {top});
    }
    SpliceInstrList(g.code, e.postCode);
    return true;
}

bool GenerateNothing(StmtGen&) { return true; }

// StmtInlineAsm: an inline-assembler line through the assembler bridge.
bool GenerateAsmLine(StmtGen& g) { return GenerateAsmStatement(g.node, g.code, g.usedRegisters); }

using StatementGenerator = bool (*)(StmtGen&);

// Kinds 0 to 21; kind 13 is never made.
const StatementGenerator StatementGenerators[] = {
    GenerateNothing,           GenerateBlockStatement,   GenerateIf,
    GenerateSwitch,            GenerateWhile,            GenerateDoWhile,
    GenerateFor,               GenerateJump,             GenerateReturn,
    GenerateExpressionStatement, GenerateLabelStatement, GenerateDestructionMarker,
    GenerateVirtualBaseBlock,  GenerateNothing,          GenerateStaticGuard,
    GenerateDestructorGuard,   GenerateElementLoop,      GenerateZeroFill,
    GenerateStringCopy,        GenerateTablePointerStore, GenerateTablePointerStore,
    GenerateAsmLine,
};
constexpr uint32_t HighestStatementKind = StmtInlineAsm;
// Only the length is checked. The table is indexed by kind, so two entries in the wrong order
// would still compile and call the wrong generator.
static_assert(sizeof StatementGenerators / sizeof StatementGenerators[0] == HighestStatementKind + 1,
              "one generator per statement kind");

// Depth is a maximum because the parts are generated as separate pieces of code: depths 2 and 1
// give 2, not 3. Registers are a union, since one overwritten by a single part is lost to the
// whole statement.
void MergeInto(StmtGen& g, uint32_t x87Depth, uint32_t usedRegisters) {
    if (x87Depth > g.x87Depth) g.x87Depth = x87Depth;
    g.usedRegisters |= usedRegisters;
}

}  // namespace

bool GenerateStatement(const ExprNode& statement, InstrList& code, uint32_t busy,
                       uint32_t& x87Depth, uint32_t& usedRegisters, uint32_t tempOffset,
                       const ValueLocation* context1, const ValueLocation* context2) {
    // When this returns true the generators are not run at all, and the outputs stay as the call
    // left them.
    if (TakeReadyStatement(statement, code, busy, x87Depth, usedRegisters, tempOffset, context1,
                           context2))
        return true;
    ClearInstrList(code);
    x87Depth = 0;
    usedRegisters = 0;
    // A kind beyond the table counts as success with empty code. The check also keeps the index
    // below within bounds.
    if (statement.kind > HighestStatementKind) return true;
    StmtGen g{statement, code, busy, tempOffset, context1, context2};
    // The generator appends to `code` directly, so after a false result the list may hold part of
    // a statement. Depth and registers are copied out either way.
    bool generated = StatementGenerators[statement.kind](g);
    x87Depth = g.x87Depth;
    usedRegisters = g.usedRegisters;
    return generated;
}

// The code stays in `out`, unspliced: the caller places `out.code` first, uses the value, and adds
// `out.postCode` afterwards. The registers holding the result are counted as used too. Nothing is
// merged into `g` on failure.
bool GenerateChildExpression(StmtGen& g, const ExprNode& child, uint32_t busy, EvalMode mode,
                             uint32_t label, StatementExpression& out) {
    uint32_t x87Depth = 0, used = 0;
    if (!GenerateExpression(child, out.code, out.where, busy, x87Depth, out.resultRegisters, used,
                            g.tempOffset, mode, label, out.postCode, g.context1, g.context2))
        return false;
    MergeInto(g, x87Depth, used | out.resultRegisters);
    return true;
}

// The result's location is not examined here, so a jump to `label` has to come from the code
// GenerateExpression emits for `mode`.
bool AppendCondition(StmtGen& g, const ExprNode& child, EvalMode mode, uint32_t label) {
    StatementExpression e;
    if (!GenerateChildExpression(g, child, g.busy, mode, label, e)) return false;
    SpliceInstrList(g.code, e.code);
    // A condition without a value (a LocNone result) leaves its post-code behind.
    SpliceInstrList(g.code, e.postCode);
    return true;
}

bool AppendChildStatement(StmtGen& g, const ExprNode& child, uint32_t busy,
                          const ValueLocation* context1, const ValueLocation* context2,
                          InstrList& out) {
    // The child gets a list of its own, spliced only on success, so `out` never receives half a
    // child. A separate `out` lets a caller hold code back, as GenerateReturn does with its
    // clean-up statements.
    InstrList part;
    uint32_t x87Depth = 0, used = 0;
    if (!GenerateStatement(child, part, busy, x87Depth, used, g.tempOffset, context1, context2))
        return false;
    MergeInto(g, x87Depth, used);
    SpliceInstrList(out, part);
    return true;
}

bool AppendChildStatement(StmtGen& g, const ExprNode& child) {
    return AppendChildStatement(g, child, g.busy, g.context1, g.context2, g.code);
}

// Starts at child `first`; a start past the end adds nothing and succeeds. The first failure stops
// the loop, with the code of earlier children already in `g.code`.
bool AppendChildStatements(StmtGen& g, size_t first) {
    for (size_t i = first; i < g.node.children.size(); ++i)
        if (!AppendChildStatement(g, g.node.children[i])) return false;
    return true;
}

// Increments before returning: a counter of 7 yields label 8 and stays at 8.
uint32_t NewLabel() { return ++CurrentCompile.LabelCounter; }

// Returns 0 when the node names no label record.
uint32_t LabelNumberOf(const ExprNode& labelNode) {
    const SymbolRecord* label = labelNode.count.record;
    return label ? LabelNumber(*label) : 0;
}

void EmitLabel(InstrList& code, uint32_t label, uint32_t file, uint32_t line) {
    Emit(code, AsmOpCompilerLabel, file, line, {ImmOperand(OpNone, label)});
}

void EmitJump(InstrList& code, uint32_t opcode, uint32_t label, uint32_t file, uint32_t line) {
    Emit(code, opcode, file, line, {LabelOperand(label)});
}

// Turns the location of a pointer's value into the address it points to. A pointer stored at
// [EBP-8] is loaded, say into EAX, and the address is EAX. Any MOV or LEA goes to the end of
// `g.code`, so the code that computes the pointer must already be there.
bool PointerTarget(StmtGen& g, const ValueLocation& pointer, uint32_t busy,
                   ValueLocation& address) {
    const uint32_t file = g.node.file, line = g.node.line;
    address = ValueLocation();
    address.kind = LocAddress;
    switch (pointer.kind) {
    case LocMemory: {
        uint8_t reg = PickFreeRegister(busy, 32);
        if (!reg) return false;
        Emit(g.code, MnMOV, file, line, {RegOperand(OpReg32, reg), MemOperand(OpMem32, pointer)});
        address.base = reg;
        break;
    }
    case LocRegister:
        address.base = pointer.base;
        break;
    case LocAddress:
        // A constant or an address with at most one register serves as it stands, displacement
        // included. This path emits nothing and adds nothing to the used registers.
        if (!(pointer.base && pointer.index)) {
            address = pointer;
            return true;
        }
        // Base and index are summed into one register, so the resulting address never needs two.
        if (uint8_t reg = PickFreeRegister(busy, 32)) {
            Emit(g.code, MnLEA, file, line, {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, pointer)});
            address.base = reg;
            break;
        }
        return false;
    default: return false;
    }
    g.usedRegisters |= address.base;
    return true;
}

// Emits no code, only reinterprets the location. Unlike in PointerTarget, LocMemory here is the
// object itself, not a pointer to load. An address keeps its registers and displacement and
// becomes the memory there; a register is taken to hold the address, so ESI becomes [ESI]. Flags,
// x87 values and LocNone give false.
bool LvalueMemory(const ValueLocation& where, ValueLocation& memory) {
    memory = where;
    switch (where.kind) {
    case LocMemory: return true;
    case LocAddress: memory.kind = LocMemory; return true;
    case LocRegister:
        memory = ValueLocation();
        memory.kind = LocMemory;
        memory.base = where.base;
        return true;
    default: return false;
    }
}
