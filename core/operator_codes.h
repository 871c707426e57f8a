// OperatorCode: the number of each operator as the expression parser reads it.
// The semantics and the code generator switch on the same numbers.
#pragma once
#include <cstdint>

enum OperatorCode : uint32_t {
    OpComma = 1,
    OpAssign = 2,
    OpAddAssign = 3,
    OpSubAssign = 4,
    OpShlAssign = 5,
    OpShrAssign = 6,
    OpAndAssign = 7,
    OpXorAssign = 8,
    OpOrAssign = 9,
    OpConditional = 10,    // "?"
    OpLogicalOr = 11,
    OpLogicalAnd = 12,
    OpBitOr = 13,
    OpBitXor = 14,
    OpBitAnd = 15,         // also prefix address-of
    OpEqual = 16,
    OpNotEqual = 17,
    OpLess = 18,
    OpGreater = 19,
    OpLessEqual = 20,
    OpGreaterEqual = 21,
    OpShr = 22,
    OpShl = 23,
    OpAdd = 24,            // also prefix
    OpSub = 25,            // also prefix
    OpMul = 26,            // also prefix indirection
    OpDiv = 27,
    OpMod = 28,
    OpDotStar = 29,
    OpArrowStar = 30,
    OpNew = 31,
    OpDelete = 32,
    OpSizeof = 33,
    OpNot = 34,
    OpBitNot = 35,
    OpCast = 36,           // C-style "(" type-id ")"
    OpParen = 37,          // call, or a parenthesised expression
    OpSubscript = 38,
    OpIncrement = 39,      // postfix; also prefix
    OpDecrement = 40,      // postfix; also prefix
    OpDot = 41,
    OpArrow = 42,
    OpQualifiedName = 43,  // operand: a qualified name begins here
    OpBaseQualifiedName = 44,  // operand: a name qualified by a base class
    OpStaticCast = 45,
    OpDynamicCast = 46,    // never produced: refused
    OpConstCast = 47,
    OpReinterpretCast = 48,
    OpMulAssign = 49,
    OpDivAssign = 50,
    OpModAssign = 51,
    OpTypeId = 52,         // operand: a type-id begins here
};

constexpr uint32_t HighestOperatorCode = 52;
// The precedence slot of codes the reader stores none for.
constexpr int32_t NoPrecedence = -1;

// Precedence of each code, 1 binding least and 18 most; NoPrecedence for
// codes 31, 45 to 48 and 52.
constexpr int32_t OperatorPrecedence[] = {
    NoPrecedence,
    1,                                  // 1 ,
    2, 2, 2, 2, 2, 2, 2, 2,             // 2-9 assignments
    3,                                  // 10 ?
    4, 5, 6, 7, 8,                      // 11 || 12 && 13 | 14 ^ 15 &
    9, 9,                               // 16 == 17 !=
    10, 10, 10, 10,                     // 18-21 relations
    11, 11,                             // 22 >> 23 <<
    12, 12,                             // 24 + 25 -
    13, 13, 13,                         // 26 * 27 / 28 %
    14, 14,                             // 29 .* 30 ->*
    NoPrecedence,                       // 31 new
    15, 15, 15, 15, 15,                 // 32 delete 33 sizeof 34 ! 35 ~ 36 cast
    16, 16,                             // 37 ( 38 [
    17, 17,                             // 39 ++ 40 --
    18, 18, 18, 18,                     // 41 . 42 -> 43 44
    NoPrecedence, NoPrecedence, NoPrecedence, NoPrecedence,  // 45-48 named casts
    2, 2, 2,                            // 49 *= 50 /= 51 %=
    NoPrecedence,                       // 52 type-id
};
static_assert(sizeof OperatorPrecedence / sizeof OperatorPrecedence[0] == HighestOperatorCode + 1,
              "one precedence per operator code");

// The source text of an operator code ("" for the operand codes).
const char* OperatorText(uint32_t code);
// True for the assignment codes, which group from the right.
inline bool IsAssignmentOperator(uint32_t code) {
    return (code >= OpAssign && code <= OpOrAssign) || (code >= OpMulAssign && code <= OpModAssign);
}
