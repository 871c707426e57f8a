// What the statement parser and function-body compiler offer the rest of the
// compiler: statement and function-body parsing and the object-lifetime builders.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/function_body_record.h"
#include "core/parse_outcome.h"
#include "core/statement_records.h"

struct SymbolRecord;

// Parses a function body (the stream stands at its ":" or "{") into its
// FunctionBodyRecord and compiles it unless it is an unreached inline function.
// -1 and -3 are passed up; anything else means the definition was handled.
ParseOutcome CompileFunctionBody(SymbolRecord* function);
// Reaches a function: replays saved body tokens, generates and assembles a
// pending body, then reaches what it refers to. 0, or a negative result.
int32_t CompileFunctionOnDemand(SymbolRecord* function);
// A declaration introduced by `typename`.
ParseOutcome ParseTypenameDeclaration(SymbolRecord* scope, ErrorRecord& error);
// One statement of a body.
ParseOutcome ParseStatement(SymbolRecord* scope, ErrorRecord& error,
                            std::vector<ExprNode>& statements, ScopeEventList& events,
                            uint32_t breakLabel, uint32_t continueLabel, uint32_t returnLabel,
                            uint32_t resultSlotOffset);
// An inline-assembler line.
ParseOutcome ParseAsmStatement(SymbolRecord* scope, ErrorRecord& error,
                               std::vector<ExprNode>& statements, ScopeEventList& events);

// Default construction of an object made without initialiser (mode 2).
bool InitialiseVariable(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>& statements,
                        uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                        SymbolRecord* scope, uint32_t mode);
// Construction of `object` from one source value.
bool BuildConstructorCall(ExprNode& object, ExprNode& source, ErrorRecord* error,
                          std::vector<ExprNode>& statements, SymbolRecord* scope, uint8_t flag);
// Default-constructs each element of an array of class objects; loopIndex = -1 when
// no loop was needed.
bool BuildArrayConstruction(ExprNode& array, std::vector<ExprNode>& statements,
                            int32_t& loopIndex, ErrorRecord& error, SymbolRecord* scope);
// The kind-19 and kind-20 stores of a new class object and its sub-objects.
void AppendHiddenPointerStores(ExprNode& object, std::vector<ExprNode>& statements);
bool BuildDestructorCall(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>& statements,
                         SymbolRecord* scope, uint8_t virtualBaseFlag, uint8_t skipAccess);
bool BuildDestructorEpilogue(SymbolRecord* destructor, ErrorRecord& error, FunctionBodyRecord& body);
bool BuildMemberwiseAssignment(ExprNode& destination, ExprNode& source,
                               std::vector<ExprNode>& statements, SymbolRecord* scope,
                               uint8_t includeVirtualBases);
// Lays out the objects of a scope and its nested blocks below the frame base;
// returns the frame size (a multiple of 4).
int32_t AssignLocalVariableOffsets(SymbolRecord* scope, int32_t start);
