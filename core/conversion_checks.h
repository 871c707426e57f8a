// Structural comparisons of types used by operand conversion: qualification
// conversions, a type against another less its first modifier, and the common
// type of two operands of a binary operator.
#pragma once
#include <cstdint>

#include "core/symbol_record.h"
#include "core/type_desc.h"

// How pointer (or array) type a differs from b below the top-level qualifier:
// 0 otherwise different; 1 no difference; 2 a adds a const; 3 no const added,
// but a volatile differs.
uint32_t CheckQualificationConversion(const TypeDesc& a, const TypeDesc& b);
// b against a less a's first modifier: 0 different; 1 equal; 2 equal apart from
// a const at the first level compared.
uint32_t CompareTypesAfterFirstModifier(const TypeDesc& a, const TypeDesc& b);
// The side whose type the other operand converts to: 1 a's, -1 b's, 0 none.
int32_t CheckImplicitConversion(const TypeDesc& a, const TypeDesc& b, SymbolRecord* scope);
