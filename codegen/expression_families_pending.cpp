// Families whose generators are not written yet: they generate nothing and
// fail the expression.
#include "codegen/expression_families.h"

bool GenerateCall(ExprGen&) { return false; }
bool GenerateVirtualCall(ExprGen&) { return false; }
bool GenerateNew(ExprGen&) { return false; }
bool GenerateDelete(ExprGen&) { return false; }
bool GenerateAssignmentIncrement(ExprGen&) { return false; }
