// The evaluator's arithmetic in the widths of the target machine, by the
// FundamentalKind of a type (0 for pointers, enums, bit fields and the like;
// `bitField` is GetBitFieldWidth of the type: positive for an int bit field).
#pragma once
#include <cstdint>

#include "core/expr_node.h"

// Bytes a value of the kind occupies: 1, 2, 4 or 8.
uint32_t WidthOfKind(uint32_t kind);
// bool, char, unsigned char, short or unsigned short.
bool IsNarrowKind(uint32_t kind);
// The value as a 32-bit word: sign-extended for char and short, zero-extended
// for bool, unsigned char and unsigned short, the low word otherwise.
uint32_t WidenToWord(uint32_t kind, NodeValue v);
// A word cut to the width of the kind; a bool is 1 when the word is nonzero.
NodeValue NarrowToKind(uint32_t kind, uint32_t word);
// The value as a double (signed 32 bits for an int bit field, unsigned for
// other kinds that are not fundamental).
double ValueToDouble(uint32_t kind, int32_t bitField, NodeValue v);
// A double truncated toward zero into the kind, as the target's conversions do
// (out of range: the machine's "integer indefinite").
NodeValue DoubleToKind(uint32_t kind, double d);
// "+", "-", "*", "/" or "%" of two values of the kind into `out`: 0, -2 for a
// floating remainder, -3 for a zero integer divisor.
int32_t ApplyArithmetic(uint32_t code, uint32_t kind, int32_t bitField, NodeValue a, NodeValue b,
                        NodeValue& out);
// ">>" in the width of the kind; "<<" on the 32-bit word.
NodeValue ShiftRight(uint32_t kind, int32_t bitField, NodeValue a, uint32_t count);
NodeValue ShiftLeft(uint32_t kind, NodeValue a, uint32_t count);
// Unary "-" and "~" by the kind.
NodeValue Negate(uint32_t kind, NodeValue a);
NodeValue Complement(uint32_t kind, NodeValue a);
// A comparison operator code (16 to 21) over two doubles; a NaN makes only "!=" true.
bool CompareDoubles(uint32_t code, double a, double b);
