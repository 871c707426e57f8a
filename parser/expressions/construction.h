// Choosing how an object is constructed from a parenthesised argument list,
// shared by new-expressions, temporaries and declarations.
#pragma once
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"
#include "core/type_desc.h"
#include "parser/expressions/expression_services.h"

struct SymbolRecord;


// ResolveConstruction, which chooses the constructor, is declared in
// expression_services.h: the declaration parser calls it too.


// Gives an error stored without a position the position of `at`.
void PlaceErrorIfUnplaced(ErrorRecord& error, const Token& at);
