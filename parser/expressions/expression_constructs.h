// The constructs ParseExpression recognises and hands on: calls, member
// selection, new, delete and the construction of a temporary from a type-id.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"
#include "core/type_desc.h"

struct SymbolRecord;

// The call of `operand` whose "(" (the token `open`) has been consumed; the
// call node replaces the operand.
ParseOutcome ParseCallAfterOperand(SymbolRecord* scope, ErrorRecord& error, ExprNode& operand,
                                   const Token& open, std::vector<Token>& consumed);
// "." or "->" (`code`, the token `op`, consumed) and the member named after it.
ParseOutcome ParseMemberSelection(SymbolRecord* scope, ErrorRecord& error, ExprNode& operand,
                                  uint32_t code, const Token& op, std::vector<Token>& consumed);
// A member function selected by a name qualified with its class (obj.Base::f,
// Base::f) is called directly: the selection's object becomes a cast that the
// dispatch does not look through. Other selections are left as they are.
void CallNamedMemberDirectly(ExprNode& selection);
// A new-expression after its "new" (the token `keyword`).
ParseOutcome ParseNewExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                                const Token& keyword, std::vector<Token>& consumed);
// A delete-expression after its "delete".
ParseOutcome ParseDeleteExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                                   const Token& keyword, std::vector<Token>& consumed);
// A temporary of `type` built from the parenthesised arguments whose "(" (the
// token `open`) has been consumed.
ParseOutcome ParseTemporaryConstruction(SymbolRecord* scope, ErrorRecord& error,
                                        const TypeDesc& type, ExprNode& result, const Token& open,
                                        std::vector<Token>& consumed);
