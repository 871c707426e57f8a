// Constant folding: operators applied to constant operands and constants
// converted to another arithmetic type, computed at compile time.
#pragma once
#include <cstdint>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"

// Rewrites a constant to the target (a basic kind, a bit field or an
// enumeration): new value and type, not an lvalue.
void FoldConstantConversion(ExprNode& constant, const TypeDesc& target);
// Folds a binary operator ("|" "^" "&" "+" "-" "*" "/" "%" ">>" "<<" and the
// comparisons) over two constants into result; false with the code in the error
// record (108 for an integral division by zero, 99 for an operator the kind
// does not take).
bool FoldBinaryConstants(const ExprNode& left, uint32_t code, const ExprNode& right,
                         ExprNode& result, ErrorRecord* error, SymbolRecord* scope);
// Folds prefix "-", "~", "!" or "+" over a constant into result.
bool FoldPrefixConstant(uint32_t code, const ExprNode& operand, ExprNode& result,
                        ErrorRecord* error);
// The constant's value as a double, read by `kind` (a FundamentalKind; other
// kinds read as unsigned 32-bit values).
double ReadConstantAsDouble(const ExprNode& constant, uint32_t kind);
