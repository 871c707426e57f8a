// The generators of each family of expression nodes. GenerateExpression
// clears the code list, fills an ExprGen and calls the family of the node;
// a family appends its code to g.code, fills g.result, g.x87Depth and
// g.usedRegisters, and returns false when registers ran out. The end step
// (flags for the jump modes, saved registers, post-code, the jump) runs after
// it in GenerateExpression.
#pragma once
#include "codegen/expression_context.h"

// Nothing, constants, named entities, string literals.
bool GenerateNone(ExprGen& g);
bool GenerateConstant(ExprGen& g);
bool GenerateNamedEntity(ExprGen& g);
bool GenerateStringLiteral(ExprGen& g);
// Member selection: children [object, member].
bool GenerateMemberSelection(ExprGen& g);
// Temporaries bound to a reference, temporaries built in place.
bool GenerateBoundTemporary(ExprGen& g);
bool GenerateLastingTemporary(ExprGen& g);
bool GenerateInPlaceTemporary(ExprGen& g);
// Placeholders of an enclosing compound node.
bool GenerateContextLocation(ExprGen& g);
// Compound results: children [target, source, statements...].
bool GenerateCompoundResult(ExprGen& g);
// The comma operator.
bool GenerateCommaOperator(ExprGen& g);

// Calls through a function expression and virtual calls; new and delete.
bool GenerateCall(ExprGen& g);
bool GenerateVirtualCall(ExprGen& g);
bool GenerateNew(ExprGen& g);
bool GenerateDelete(ExprGen& g);
// | ^ & (two operands) >> << ~ * (two operands) / %.
bool GenerateBitwiseShiftMultiplicative(ExprGen& g);
// + - (both forms), address-of and dereference.
bool GenerateAdditiveOrAddress(ExprGen& g);
// == != < > <= >=, || && !, and the conditional operator.
bool GenerateComparisonLogicalConditional(ExprGen& g);
// = and the compound assignments, ++ and --.
bool GenerateAssignmentIncrement(ExprGen& g);
// C-style casts, static_cast, const_cast, reinterpret_cast.
bool GenerateConversion(ExprGen& g);
