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
// Adds to `callees`, in the order of their first reference and without
// duplicates, every record the nodes name (named entities, new- and
// delete-expressions): the functions a body reaches, variables included.
void CollectCalledFunctions(const std::vector<ExprNode>& nodes,
                            std::vector<SymbolRecord*>& callees);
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

// Default initialisation of an object made without initialiser for which no
// constructor of its own class is called. mode 0: a base sub-object (its
// virtual bases are not constructed); 1: the implicit part of a constructor
// body (virtual bases inside one StmtVirtualBaseBlock); 2: a complete object. The
// five vectors (null outside a constructor body) are the parts a constructor's
// initialiser list built and named; they are placed first in their groups.
// False with 168, 178, 180, 184, 202 or 269 and the related class in the
// record; the caller places it.
bool InitialiseVariable(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>& statements,
                        std::vector<ExprNode>* virtualBaseInits, std::vector<ExprNode>* baseInits,
                        std::vector<ExprNode>* memberInits,
                        std::vector<SymbolRecord*>* namedBases,
                        std::vector<SymbolRecord*>* namedMembers, SymbolRecord* scope,
                        uint32_t mode);
// Construction of `object` from one source value when no constructor of its
// class is chosen: an assignment for a scalar, the source's address for a
// reference, an element loop for an array, and for a class one compound node
// that builds the parts from the source's parts. flag 1: a complete object
// (its virtual bases are built too). `error` may be null.
bool BuildConstructorCall(ExprNode& object, ExprNode& source, ErrorRecord* error,
                          std::vector<ExprNode>& statements, SymbolRecord* scope, uint8_t flag);
// Default-constructs each element of an array of a complete object (with the
// element's table-pointer stores); loopIndex = -1 when no loop was needed.
bool BuildArrayConstruction(ExprNode& array, std::vector<ExprNode>& statements,
                            int32_t& loopIndex, ErrorRecord& error, SymbolRecord* scope);
// The StmtStoreVtablePointer and StmtStoreVbaseTablePointer stores of a new class
// object and its sub-objects.
void AppendHiddenPointerStores(ExprNode& object, std::vector<ExprNode>& statements);
// The StmtStoreVtablePointer (or StmtStoreVbaseTablePointer) stores alone.
// index -1: `object` is a complete object; otherwise the index of its table
// within the complete object's.
// store 0: the object's own pointer is already stored.
void AppendVtablePointerStores(ExprNode& object, std::vector<ExprNode>& statements, int32_t index,
                               uint8_t store);
void AppendVbaseTablePointerStores(ExprNode& object, std::vector<ExprNode>& statements,
                                   int32_t index, uint8_t store);
// The destructor call of an object (an element loop for an array); nothing for
// a class without destructor or another type. privateOnly 1 refuses only a
// private destructor. False with 179 and the class in the record.
bool BuildDestructorCall(ExprNode& object, ErrorRecord& error, std::vector<ExprNode>& statements,
                         SymbolRecord* scope, uint8_t virtualBaseFlag, uint8_t privateOnly);
// Appends to a destructor's statements the destruction of its class's members,
// bases and (inside a StmtVirtualBaseBlock) virtual bases, positioned at file 0, line 0.
bool BuildDestructorEpilogue(SymbolRecord* destructor, ErrorRecord& error,
                             FunctionBodyRecord& body);
// The statements that assign a class object part by part; false on any refusal.
bool BuildMemberwiseAssignment(ExprNode& destination, ExprNode& source,
                               std::vector<ExprNode>& statements, SymbolRecord* scope,
                               uint8_t includeVirtualBases);

// What a constructor's initialiser list built and named, in list order.
struct ConstructorInitialisers {
    std::vector<ExprNode> virtualBaseInits;
    std::vector<ExprNode> baseInits;
    std::vector<ExprNode> memberInits;
    std::vector<SymbolRecord*> namedBases;
    std::vector<SymbolRecord*> namedMembers;
};
// The initialiser list of `constructor` after its ":" (already read), over
// `thisObject` (`*this`). 0 parsed (the token after the last item given back);
// 1 an error stored with its position (5, 148, 149, 150, 170 or the lookup's);
// -2 a builder failed, its error placed at the item's "("; -1 and -3 (end of
// input) as usual; other outcomes of the lookup or of the argument reading are
// passed up. Nothing is reported here.
ParseOutcome ParseConstructorInitialiserList(SymbolRecord* constructor, const ExprNode& thisObject,
                                             ErrorRecord& error, ConstructorInitialisers& lists);
// Lays out the objects of a scope and its nested blocks below the frame base;
// returns the frame size (a multiple of 4).
int32_t AssignLocalVariableOffsets(SymbolRecord* scope, int32_t start);
