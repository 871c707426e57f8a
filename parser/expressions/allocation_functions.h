// Choosing the allocation and deallocation functions of new and delete.
#pragma once
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"

struct SymbolRecord;

// operator new (or new[] when `array`, falling back to new) for the arguments
// (size first, then the placement arguments): the class's own through its
// bases, else the global one; null when none takes them. False with 168 or
// 156 stored.
bool ResolveNewOperator(const std::vector<ExprNode>& arguments, SymbolRecord* cls,
                        SymbolRecord** function, ErrorRecord& error, SymbolRecord* scope,
                        bool array);
// operator delete (or delete[], falling back to delete): the first one found
// in the class, else the global one; null when none is declared.
bool ResolveDeleteOperator(SymbolRecord* cls, SymbolRecord** function, ErrorRecord& error,
                           SymbolRecord* scope, bool array);
