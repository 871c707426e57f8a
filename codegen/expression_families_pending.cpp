// Families whose generators are not written yet: they generate nothing and
// fail the expression.
#include "codegen/expression_families.h"

bool GenerateBitwiseShiftMultiplicative(ExprGen&) { return false; }
bool GenerateAdditiveOrAddress(ExprGen&) { return false; }
bool GenerateComparisonLogicalConditional(ExprGen&) { return false; }
bool GenerateAssignmentIncrement(ExprGen&) { return false; }
bool GenerateConversion(ExprGen&) { return false; }
