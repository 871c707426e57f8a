// ApplyOperator: the semantic step behind every operator. Checks the operands,
// dispatches to operator functions, converts, folds and builds the typed result.
#pragma once
#include <cstdint>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"

// The values of a placeholder node.
enum PlaceholderValue : uint32_t {
    PlaceholderObject = 1,  // the object assigned, constructed or destroyed
    PlaceholderSource = 2,  // the value it comes from, or the element count
};

// Applies the operator `code`. `left` is null for a prefix operator; `right` is
// the only operand of a prefix operator and ignored for postfix "++"/"--";
// `castTarget` is read for the cast codes and `third` for "?". On failure the
// error record (when given) holds the code; the caller sets position and text.
bool ApplyOperator(const ExprNode* left, uint32_t code, const TypeDesc* castTarget,
                   const ExprNode* right, const ExprNode* third, ExprNode& result,
                   ErrorRecord* error, SymbolRecord* scope);
// ApplyOperator over operands it may take apart instead of copying: whatever
// the outcome they are left unspecified (moved from). `result` must not be one
// of them. This keeps a chain of operators linear in the size of its tree.
bool ApplyOperatorTaking(ExprNode* left, uint32_t code, const TypeDesc* castTarget,
                         ExprNode* right, ExprNode* third, ExprNode& result, ErrorRecord* error,
                         SymbolRecord* scope);
// The two forms with one operand: a prefix operator ("*", "&", ...) and a cast
// to `target`.
inline bool ApplyPrefixOperator(uint32_t code, const ExprNode& operand, ExprNode& result,
                                ErrorRecord* error, SymbolRecord* scope) {
    return ApplyOperator(nullptr, code, nullptr, &operand, nullptr, result, error, scope);
}
inline bool ApplyPrefixOperatorTaking(uint32_t code, ExprNode& operand, ExprNode& result,
                                      ErrorRecord* error, SymbolRecord* scope) {
    return ApplyOperatorTaking(nullptr, code, nullptr, &operand, nullptr, result, error, scope);
}
bool ApplyCast(const TypeDesc& target, const ExprNode& operand, ExprNode& result,
               ErrorRecord* error, SymbolRecord* scope);

// The call of a chosen operator function over the operands (`left` null for a
// prefix operator): a returned class object is destroyed after use, a
// returned reference dereferenced. False with 165 for a class return type
// that is never defined, or the destructor's refusal.
bool BuildOperatorCall(SymbolRecord* function, uint32_t code, ExprNode* left, ExprNode* right,
                       ExprNode& result, ErrorRecord* error, SymbolRecord* scope);
// An operator node (NodeExpression, value class 11) of the code and type, no children.
ExprNode MakeOperatorNode(uint32_t code, const TypeDesc& type, bool lvalue);
// The named-entity node of a function, as the first child of a call.
ExprNode MakeFunctionNode(SymbolRecord* function);
ExprNode MakePlaceholder(uint32_t which, const TypeDesc& type, bool lvalue);
