// Element loops over arrays of objects (StmtElementLoop): the per-element
// statements run once for every innermost element, reached through the
// current-element placeholders.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/symbol_record.h"

// A loop over `array` (and `source`, walked in step, when given): children 0
// and 1 the first element addresses, child 2 the element count of all
// dimensions; `element` and `sourceElement` receive the current elements.
ExprNode MakeElementLoop(const ExprNode& array, const ExprNode* source, ExprNode& element,
                         ExprNode* sourceElement);
// Appends the loop when it holds per-element statements; returns its index in
// `statements`, or -1.
int32_t AppendLoopIfNeeded(ExprNode& loop, std::vector<ExprNode>& statements);
// Default construction of every element of an array sub-object whose table
// pointers the enclosing complete object's stores have set already.
bool BuildArrayMemberConstruction(ExprNode& array, std::vector<ExprNode>& statements,
                                  ErrorRecord& error, SymbolRecord* scope);
bool BuildArrayCopyConstruction(ExprNode& destination, SymbolRecord* scope, ExprNode& source,
                                std::vector<ExprNode>& statements, ErrorRecord* error);
bool BuildArrayAssignment(ExprNode& destination, ExprNode& source,
                          std::vector<ExprNode>& statements, SymbolRecord* scope);
bool BuildArrayDestruction(ExprNode& array, SymbolRecord* scope, std::vector<ExprNode>& statements,
                           ErrorRecord& error);
