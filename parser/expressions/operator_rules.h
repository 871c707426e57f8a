// The operator rules ApplyOperator dispatches to, one entry per operator family.
// Each works on copies of the operands (which it may rewrite) and either
// finishes the result itself or leaves it to the operator-node step.
#pragma once
#include <cstdint>
#include <string>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"

enum RuleResult {
    RuleFailed,        // the error record holds the code
    RuleFinished,      // the result is complete
    RuleOperatorNode,  // type, children and lvalue set; the operator node follows
};

// Stores a diagnostic code (and a name) for the caller to report; RuleFailed.
RuleResult StoreOperatorError(ErrorRecord* error, uint32_t code, const std::string& name = {},
                              SymbolRecord* related = nullptr);
// Makes the result an operator node of `code`, keeping its type, children and lvalue.
RuleResult FinishAsOperatorNode(ExprNode& result, uint32_t code);
// Makes the result an operator node of `code` with the type, the lvalue flag and
// the children [left, right] (moved in).
RuleResult BuildBinaryNode(uint32_t code, const TypeDesc& type, ExprNode& left, ExprNode& right,
                           ExprNode& result, bool lvalue = false);

inline bool IsFloatingKind(uint32_t kind) { return kind == KindFloat || kind == KindDouble; }
inline bool IsUnsignedKind(uint32_t kind) {
    return kind == KindUnsignedChar || kind == KindUnsignedShort || kind == KindUnsignedInt ||
           kind == KindUnsignedLong;
}
// The arithmetic check of an operand: void fails, a type without a basic kind
// passes only as a bit field, float and double fail when `rejectFloating`.
bool PassesArithmeticCheck(const TypeDesc& t, bool rejectFloating);
// The diagnostic that refuses arithmetic on a pointer of the ClassifyPointerType
// class (void, function, incomplete class, member: no element size to scale
// by); 0 for an object pointer or a non-pointer.
uint32_t PointerArithmeticRefusal(uint32_t pointerClass);

// Conditional, logical, bitwise, comparison, shift, arithmetic, "!" and "~";
// `left` is null for a prefix operator.
RuleResult ApplyArithmeticRule(uint32_t code, ExprNode* left, ExprNode* right, ExprNode* third,
                               ExprNode& result, ErrorRecord* error, SymbolRecord* scope);
// Prefix "&".
RuleResult ApplyAddressOf(ExprNode& operand, ExprNode& result, ErrorRecord* error,
                          SymbolRecord* scope);
// "=" and the compound assignments.
RuleResult ApplyAssignmentRule(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                               ErrorRecord* error, SymbolRecord* scope);
// Prefix "*", "[", "++", "--", "+" and "-" with a pointer operand, ".", ".*"
// and "->*"; `left` is null for a prefix operator.
RuleResult ApplyPointerRule(uint32_t code, ExprNode* left, ExprNode* right, ExprNode& result,
                            ErrorRecord* error, SymbolRecord* scope);
