// The state of one GenerateExpression invocation, handed to the generator of
// each node family, and the helpers every family shares.
#pragma once
#include <cstdint>
#include <vector>

#include "codegen/instr_list.h"
#include "codegen/value_location.h"
#include "core/expr_node.h"

struct ExprGen {
    ExprGen(const ExprNode& node, InstrList& code, ValueLocation& result, InstrList& postCode,
            uint32_t busy, uint32_t tempOffset, EvalMode mode, uint32_t label,
            const ValueLocation* context1, const ValueLocation* context2)
        : node(node), code(code), result(result), postCode(postCode), busy(busy),
          tempOffset(tempOffset), mode(mode), label(label), context1(context1),
          context2(context2) {}

    const ExprNode& node;
    InstrList& code;
    ValueLocation& result;
    InstrList& postCode;
    uint32_t busy;
    uint32_t tempOffset;  // running; written back by the end step
    EvalMode mode;
    uint32_t label;
    const ValueLocation* context1;
    const ValueLocation* context2;
    uint32_t x87Depth = 0;
    uint32_t resultRegisters = 0;
    uint32_t usedRegisters = 0;  // of the operands and of this node's own code
    std::vector<uint8_t> savedRegisters;  // pushed by this node, popped by the end step
    SpillQueue spills;
};

// One operand generated into a list of its own.
struct GeneratedOperand {
    InstrList code;
    ValueLocation where;
    uint32_t x87Depth = 0;
    uint32_t resultRegisters = 0;
    uint32_t usedRegisters = 0;
};

// GenerateExpression on an ExprGen freshly made for a node: its node, lists,
// busy registers, running temporary offset, mode, label and contexts are the
// inputs; the x87 depth and registers are set from 0, the offset written back
// on success.
bool GenerateExpressionFor(ExprGen& e);
// Generates `child` into `out` with the node's running temporary offset,
// post-code list and context locations; the offset advances on success.
bool GenerateOperand(ExprGen& g, const ExprNode& child, uint32_t busy, EvalMode mode,
                     uint32_t label, GeneratedOperand& out);
// Left operands generated ahead of their parents: GenerateExpression walks a
// chain of left-associative operators ((a + b) + c) + ... from its innermost
// node outwards in a loop, and hands each node's result to its parent as the
// parent's ready left operand. True, with `out` filled (and g's running
// temporary offset and post-code advanced as generating it would have), when
// `child` is the ready operand and was generated with these inputs.
bool TakeReadyOperand(ExprGen& g, const ExprNode& child, uint32_t busy, EvalMode mode,
                      uint32_t label, GeneratedOperand& out);
// The same for the left operand of a comma operator, which is generated as a
// statement (the arguments are GenerateStatement's).
bool TakeReadyStatement(const ExprNode& statement, InstrList& code, uint32_t busy,
                        uint32_t& x87Depth, uint32_t& usedRegisters, uint32_t tempOffset,
                        const ValueLocation* context1, const ValueLocation* context2);
// Generates `first` then `second` in mode 1 by the spill-and-retry protocol of
// two-operand nodes (the second with the first's registers busy, spilling the
// first's registers when it does not fit, restoring them after), settles the
// x87 depth into g.x87Depth, and splices both lists into g.code. A flag
// result of the first operand is set into a byte register before the second
// is generated. Used registers of both go into g.usedRegisters.
bool GenerateOperandPair(ExprGen& g, const ExprNode& first, const ExprNode& second,
                         GeneratedOperand& a, GeneratedOperand& b);
// Turns a LocFlags location into a byte register with SETcc; false when no
// register is free outside `busy`.
bool MaterialiseFlags(ExprGen& g, GeneratedOperand& operand, uint32_t busy);
// Generates the node's statement children [first, last) (those of `parent`
// when given) with `busy` and the given contexts, appending their code to
// `target`; false when one fails.
bool GenerateStatements(ExprGen& g, size_t first, size_t last, uint32_t busy,
                        const ValueLocation* context1, const ValueLocation* context2,
                        InstrList& target, const ExprNode* parent = nullptr);
// Reserves a temporary of `size` bytes below the frame and returns its offset
// (the temporary is [EBP - offset]); raises CurrentFrameSize to cover it.
uint32_t AllocateTemporary(ExprGen& g, uint32_t size);
// The place of the node's temporary: the block-scope slot of the lasting
// temporary being generated when the node is its child, else a new temporary
// of the node's size.
ValueLocation TemporaryPlaceOf(ExprGen& g);
// 8 for bool, char and unsigned char values, else 32.
uint32_t RegisterWidthOf(const TypeDesc& type);
// The ConditionCode's SETcc and its jumps when true and when false.
uint32_t SetOpcodeOf(ConditionCode code);
uint32_t JumpOpcodeOf(ConditionCode code, EvalMode mode);
