// Families whose generators are not written yet: they generate nothing and
// fail the expression.
#include "codegen/expression_families.h"

bool GenerateAssignmentIncrement(ExprGen&) { return false; }
