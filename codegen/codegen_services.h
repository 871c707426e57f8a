// What the code generator offers the front end, with the instruction list and
// the assembler driver that on-demand compilation assembles each body with.
#pragma once
#include <cstdint>
#include <vector>

#include "codegen/assembler.h"
#include "codegen/instr_list.h"
#include "codegen/value_location.h"
#include "core/expr_node.h"
#include "core/function_body_record.h"

struct SymbolRecord;

// Generates the code of an expression tree into `code` (emptied first) and
// describes in `result` where its value is. busy: registers the code must leave
// unchanged; x87Depth, resultRegisters and usedRegisters are set from 0;
// tempOffset: the running offset of temporaries below the frame, written back
// on success; mode and label: how the value is used (modes 2 and 3 jump to the
// label); postCode receives code to run once the value has been used;
// context1 and context2: what placeholders of value class 12 stand for.
// False when registers ran out; the lists then hold partial code.
bool GenerateExpression(const ExprNode& node, InstrList& code, ValueLocation& result,
                        uint32_t busy, uint32_t& x87Depth, uint32_t& resultRegisters,
                        uint32_t& usedRegisters, uint32_t& tempOffset, EvalMode mode,
                        uint32_t label, InstrList& postCode, const ValueLocation* context1,
                        const ValueLocation* context2);
// Generates one statement into `code` (emptied first); its temporaries start
// at tempOffset. False when registers ran out.
bool GenerateStatement(const ExprNode& statement, InstrList& code, uint32_t busy,
                       uint32_t& x87Depth, uint32_t& usedRegisters, uint32_t tempOffset,
                       const ValueLocation* context1, const ValueLocation* context2);
// Generates a whole function into `code` (appended to): the statements, the
// prologue that builds the frame and saves the registers they use, and the
// epilogue of the epilogue kind. argumentBytes: what the return removes, -1
// when the caller removes the arguments; classSize: what a destructor returns.
// The start position labels the prologue, the end position the epilogue.
// False when the code of some statement could not be generated (registers ran
// out, or a conversion the generator does not make): `code` then holds the
// partial function, which the caller must discard rather than assemble.
bool GenerateFunctionBody(const std::vector<ExprNode>& statements, InstrList& code,
                          uint32_t frameSize, int32_t argumentBytes, uint8_t hasThis,
                          uint8_t keepValueOnStack, const TypeDesc& returnType,
                          uint32_t epilogueKind, uint32_t classSize, uint32_t startFile,
                          uint32_t startLine, uint32_t endFile, uint32_t endLine);
// Frees every record of the list and empties it.
void ClearInstrList(InstrList& list);
// Assembles a this-adjusting entry (subtract `adjustment` from this, jump to the
// function) at the current code position; false when the assembler fails.
bool EmitThisAdjustingThunk(uint32_t adjustment, SymbolRecord* function);
