// Calls: the argument list after "(" and the choice of the function called.
#pragma once
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"

struct SymbolRecord;

// Reads the arguments after a consumed "(" up to and including ")", appending
// them to `arguments`; a function-typed argument passes its address. With
// `open`, the "(" that ReadOperatorToken looked ahead of, the first argument
// is taken from that lookahead where it still applies.
ParseOutcome ReadCallArguments(SymbolRecord* scope, ErrorRecord& error,
                               std::vector<ExprNode>& arguments, std::vector<Token>& consumed,
                               const Token* open = nullptr);
