// What the statement parser and function-body compiler offer the rest of the
// compiler: statement kinds, scope events and the object-lifetime builders.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/function_body_record.h"
#include "core/parse_outcome.h"

struct SymbolRecord;

// The kind word of a statement node.
enum StatementKind : uint32_t {
    StmtEmpty = 0,
    StmtBlock = 1,
    StmtIf = 2,
    StmtSwitch = 3,
    StmtWhile = 4,
    StmtDoWhile = 5,
    StmtFor = 6,
    StmtJump = 7,          // break, continue, goto
    StmtReturn = 8,
    StmtExpression = 9,
    StmtLabel = 10,        // value = scope-event count, count word = label record
    StmtDestructionMarker = 11,
    StmtVirtualBaseBlock = 12,  // runs only when the VirtualBaseFlag is set
    StmtStaticGuard = 14,       // value = guard bit index
    StmtDestructorGuard = 15,
    StmtElementLoop = 16,       // third child = element count
    StmtZeroFill = 17,
    StmtStringCopy = 18,
    StmtStoreVtablePointer = 19,
    StmtStoreVbaseTablePointer = 20,
    StmtInlineAsm = 21,
};

// One event of a function body's scope-event list, in source order.
enum ScopeEventKind : uint32_t {
    EventObjectDefined = 0,  // value = the object's record
    EventObjectEnded = 1,    // value = index of its kind-0 event
    EventLabelDefined = 2,   // value = the label's record
};

struct ScopeEvent {
    uint32_t kind = EventObjectDefined;
    RecordOrWord value{0};
    std::vector<ExprNode> destruction;  // kind 0: the nodes that destroy the object
    uint8_t initialised = 0;            // kind 0: the definition initialised it
};
using ScopeEventList = std::vector<ScopeEvent>;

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
