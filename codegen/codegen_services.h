// What the code generator offers the front end.
#pragma once
#include <cstdint>
#include <vector>

#include "core/expr_node.h"
#include "core/function_body_record.h"

struct SymbolRecord;
struct InstrList;
struct ValueLocation;

// Generates the code of an expression into `code` and reports where its value is.
bool GenerateExpression(const ExprNode& node, InstrList& code, ValueLocation& where);
// Generates one statement into `code`.
bool GenerateStatement(const ExprNode& statement, InstrList& code);
// Generates a whole function into `code` (appended to): the statements, the
// prologue that builds the frame and saves the registers they use, and the
// epilogue of the epilogue kind. argumentBytes: what the return removes, -1
// when the caller removes the arguments; classSize: what a destructor returns.
// The start position labels the prologue, the end position the epilogue.
void GenerateFunctionBody(const std::vector<ExprNode>& statements, InstrList& code,
                          uint32_t frameSize, int32_t argumentBytes, uint8_t hasThis,
                          uint8_t keepValueOnStack, const TypeDesc& returnType,
                          uint32_t epilogueKind, uint32_t classSize, uint32_t startFile,
                          uint32_t startLine, uint32_t endFile, uint32_t endLine);
// Frees every record of the list and empties it.
void ClearInstrList(InstrList& list);
// Assembles a this-adjusting entry (subtract `adjustment` from this, jump to the
// function) at the current code position; false when the assembler fails.
bool EmitThisAdjustingThunk(uint32_t adjustment, SymbolRecord* function);
