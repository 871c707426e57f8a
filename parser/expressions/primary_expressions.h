// Primary expressions: literals, true/false, the defined() markers, this,
// names and operator-function names; and the member of *this a bare member
// name stands for.
#pragma once
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/name_lookup.h"
#include "core/parse_outcome.h"
#include "core/token.h"

struct SymbolRecord;

// Reads one primary expression into `result` (NodeExpression). Positive: not a primary
// expression here (every token given back, `error` says why).
ParseOutcome ReadPrimaryExpression(ErrorRecord& error, SymbolRecord* scope, ExprNode& result,
                                   std::vector<Token>& consumed);
// The member selection on *this that `member`, named inside a member function
// of its class, stands for; false with the diagnostic code in `error`. `path`
// is the lookup's base path from the function's class to the member's class
// (empty for a member of the class itself or of a direct base).
bool BuildImplicitThisMember(SymbolRecord* member, SymbolRecord* scope, const BasePath& path,
                             ErrorRecord& error, ExprNode& result);

// A named-entity node of the symbol (a function template as a category-6
// type); an lvalue unless a function or template. Reference types are left
// to the caller to wrap.
ExprNode MakeNamedEntity(SymbolRecord* symbol);
// The named entity typed as a member of its class (a class-member modifier in
// front of its type): a member named without an object.
ExprNode MakeMemberEntity(SymbolRecord* member);
// A constant of the fundamental kind with the value bits given.
ExprNode MakeConstantNode(uint32_t kind, uint64_t bits);
// Wraps a reference-typed node in its dereference (lvalue cleared first).
void WrapIfReference(ExprNode& node);
