// Services of the expression subsystem that the other stages and the core
// call: the expression parser, operand conversion, operator-function lookup,
// dereference wrapping, virtual-call binding and constructor resolution.
// ParseExpression, ConversionMode and ConvertOperand are declared in
// core/stage_seam.h, through which the core calls them.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/name_lookup.h"
#include "core/operator_codes.h"
#include "core/parse_outcome.h"
#include "core/stage_seam.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"

// The preprocessor's #if or #elif line: parses the tokens as one expression
// without a scope, by replay, and tests the constant: 1 true, 2 false, -2
// error stored in `error` (not reported).
int32_t EvaluatePreprocessorCondition(const std::vector<Token>& tokens, ErrorRecord& error);

// What FindOperatorFunction answers.
enum OperatorFunctionResult : int32_t {
    OperatorFunctionChosen = 0,
    NoOperatorFunction = -1,     // the built-in operator applies
    OperatorFunctionAmbiguous = -2,
    OperatorNameInTwoBases = -3,
    OperatorFunctionInaccessible = -4,
};

// The operator (or conversion) function an application with class operands
// stands for; on 0 the operands are rewritten into its arguments.
int32_t FindOperatorFunction(uint32_t code, const TypeDesc* castTarget, ExprNode* left,
                             ExprNode* right, SymbolRecord** function, SymbolRecord* scope);
// Turns a reference-typed expression into an explicit "*" of its address.
void WrapInDereference(ExprNode& node);
// Dispatches a member-function call node through the virtual-function table
// when it is made through an indirection.
void BindVirtualCallStatically(ExprNode& call);
// The table position a call of the virtual `function` uses on an object whose
// class is reached from the function's class along `path` (derived classes,
// the nearest first).
uint32_t ComputeBaseOffsetAlongPath(const std::vector<SymbolRecord*>& path,
                                    const SymbolRecord* function);
// The class's constructor for the arguments: -1 when it declares none,
// otherwise the overload resolution's result (0 chosen).
int32_t LookupAndResolveCall(SymbolRecord* cls, std::vector<ExprNode>& arguments,
                             SymbolRecord** constructor, SymbolRecord* scope);
// The call of `constructor` on `object` with `arguments` (the bool 1 first for
// a class with virtual bases, its own or through its bases), bound statically.
ExprNode MakeConstructorCall(SymbolRecord* constructor, const ExprNode& object,
                             std::vector<ExprNode>& arguments);
// Reads the optional "(" arguments ")" after a declared object or type-id of
// `type` and chooses its constructor: 0 chosen (the constructor, or null for a
// non-class type or a member-wise copy; the arguments in `arguments`), 1 with
// nothing consumed when a class has no constructor for an empty argument list,
// -2 with the error stored (178 when the chosen constructor is not accessible;
// without a position unless placed), -1 and -3 passed up.
ParseOutcome ResolveConstruction(const TypeDesc& type, SymbolRecord* scope, ErrorRecord& error,
                                 SymbolRecord** constructor, std::vector<ExprNode>& arguments,
                                 std::vector<Token>& consumed);

// The common forms of ParseExpression at the top of an expression: the whole
// expression (commas included) and an assignment-expression ("," ends it).
inline ParseOutcome ParseCommaExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                                         std::vector<Token>& consumed) {
    return ParseExpression(scope, error, result, 1, 1, 0, consumed, 0, nullptr);
}
inline ParseOutcome ParseAssignmentExpression(SymbolRecord* scope, ErrorRecord& error,
                                              ExprNode& result, std::vector<Token>& consumed) {
    return ParseExpression(scope, error, result, 0, 1, 0, consumed, 0, nullptr);
}

// The argument converted by one of the class's converting constructors (step
// taken when ConvertOperand refused); false when none applies. For a
// `reference` parameter the argument becomes a temporary that destroys itself.
bool ConvertByConstructor(const TypeDesc& parameter, ExprNode& argument, bool reference,
                          SymbolRecord* scope);
