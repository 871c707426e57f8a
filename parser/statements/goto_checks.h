// The checks run over a whole function body once it has been parsed: goto
// labels resolved, jumps into the life of an initialised object refused, and
// jumps that end object lives given the destruction of those objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/expr_node.h"
#include "core/statement_records.h"

// Gives every goto the number of the label it names (error 11 at the name
// when the function defines none). False when the host said stop.
bool CheckGotoTargets(std::vector<ExprNode>& statements, ScopeEventList& events);

// Where a label node stands.
struct LabelNodePlace {
    std::vector<ExprNode>* list;
    size_t index;  // list->size() when there is no such node
};
// The StmtLabel node whose value is `eventIndex`, searched depth first from
// `statements`; the list itself and its end when there is none.
LabelNodePlace FindLabelNode(std::vector<ExprNode>& statements, uint32_t eventIndex);

// For every jump of the body `root` (every goto resolved): error 190 when it
// enters the life of an initialised object; destruction markers for the
// objects whose life it ends; a forward jump lands in front of the
// destruction code at the ends of the blocks it leaves instead (a return only
// when `returnMayUseChain`). Then every destruction marker receives the
// destruction statements of its object. False when the host said stop.
bool CheckGotoSkipsInitialisation(std::vector<ExprNode>& root, ScopeEventList& events,
                                  bool returnMayUseChain);
