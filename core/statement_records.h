// The statement kinds and scope events that statement nodes, function bodies
// and label records hold.
#pragma once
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
