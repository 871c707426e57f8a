// The arithmetic, bitwise, shift, comparison, logical and conditional operators.
// No integral promotion: two operands meet in the type CheckImplicitConversion
// chooses, so an operation on two chars has type char.
#pragma once
#include "parser/expressions/operator_rules.h"
