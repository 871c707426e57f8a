// The statement kinds and scope events that statement nodes, function bodies
// and label records hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/expr_node.h"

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
    EventObjectEnded = 1,    // value = index of its EventObjectDefined event
    EventLabelDefined = 2,   // value = the label's record
};

struct ScopeEvent {
    uint32_t kind = EventObjectDefined;
    RecordOrWord value{0};
    std::vector<ExprNode> destruction;  // EventObjectDefined: the nodes that destroy the object
    uint8_t initialised = 0;            // EventObjectDefined: the definition initialised it
};
using ScopeEventList = std::vector<ScopeEvent>;

// Field use of statement nodes, by kind (children by position where listed):
//   1  block        value.symbol = its block record (null for statements grouped
//                   without a scope of their own); children = the statements
//   2  if           IfChild; position = the then-statement's, or the else's
//   3  switch       SwitchChild; caseTable = entry 0 the default (label 0 when
//                   none), then the cases in source order
//   4  while        WhileChild; position = the body's
//   5  do-while     DoWhileChild; position = the final ";"
//   6  for          ForChild (init-statements from ForFirstInit on)
//   7  jump         value.u32 = scope-event count at the jump, count.word = target
//                   label number; a goto keeps its label name in `text` (and the
//                   name's column in `column`) until it is resolved; children =
//                   destruction markers to run before the jump
//   8  return       ReturnChild; value.u32 = scope-event count, count.word = the
//                   return label number
//   10 label        value.u32 = index of its ScopeEvent, count.record = the label
//   11 destruction  value.u32 = scope-event count, count.word = index of the
//      marker       object's ScopeEvent; children = its destruction statements
//   21 inline asm   value.symbol = the scope names are looked up from, text = the
//                   line's tokens, each followed by one blank
enum IfChild : size_t { IfCondition = 0, IfThen = 1, IfElse = 2 };
enum SwitchChild : size_t { SwitchSelector = 0, SwitchBody = 1, SwitchEndLabel = 2 };
enum WhileChild : size_t {
    WhileContinueLabel = 0,
    WhileCondition = 1,
    WhileBody = 2,
    WhileUnused = 3,  // an empty node
    WhileBreakLabel = 4,
};
enum DoWhileChild : size_t {
    DoWhileBody = 0,
    DoWhileContinueLabel = 1,
    DoWhileCondition = 2,
    DoWhileBreakLabel = 3,
};
enum ForChild : size_t {
    ForCondition = 0,  // an empty node when there is none
    ForBody = 1,
    ForContinueLabel = 2,
    ForStep = 3,       // an empty node when there is none
    ForBreakLabel = 4,
    ForFirstInit = 5,
};
enum ReturnChild : size_t { ReturnValue = 0, ReturnFirstCleanup = 1 };
