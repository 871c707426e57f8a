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
// Generates a whole function body record into `code`.
bool GenerateFunctionBody(const FunctionBodyRecord& body, const TypeDesc& returnType,
                          InstrList& code);
// Frees every record of the list and empties it.
void ClearInstrList(InstrList& list);
// Assembles a this-adjusting entry (subtract `adjustment` from this, jump to the
// function) at the current code position.
bool EmitThisAdjustingThunk(uint32_t adjustment, SymbolRecord* function);
