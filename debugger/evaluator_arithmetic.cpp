/*
 * Computes operators and conversions on values of the debugged program in the target's widths.
 * Operands arrive as raw bits plus a kind that says which low bytes count; integer work widens
 * them to a 32-bit word, calculates so that overflow wraps, and cuts the result back to the kind.
 * Conversions between kinds go through double, which holds any 32-bit integer exactly. Nothing is
 * kept between calls, and failures come back as negative codes.
 */
#include "debugger/evaluator_arithmetic.h"

#include "core/operator_codes.h"
#include "core/type_desc.h"
#include "parser/expressions/typed_comparison.h"

namespace {

NodeValue Bits(uint64_t bits) {
    NodeValue v;
    v.bits = bits;
    return v;
}

NodeValue FloatValue(float f) {
    NodeValue v{0};
    v.f32 = f;
    return v;
}

NodeValue DoubleValue(double d) {
    NodeValue v{0};
    v.f64 = d;
    return v;
}

// Kinds outside the list, such as pointers and enums, count as unsigned unless a positive
// bit-field width marks them as signed.
bool IsSignedKind(uint32_t kind, int32_t bitField) {
    switch (kind) {
    case KindBool:
    case KindChar:
    case KindShort:
    case KindInt:
    case KindLong: return true;
    case KindUnsignedChar:
    case KindUnsignedShort:
    case KindUnsignedInt:
    case KindUnsignedLong: return false;
    default: return bitField > 0;
    }
}

// The word the divisor is tested against zero in: its kind's width.
uint32_t DivisorWord(uint32_t kind, NodeValue b) {
    switch (WidthOfKind(kind)) {
    case 1: return b.u8;
    case 2: return b.u16;
    default: return b.u32;
    }
}

// Integer "/" or "%" truncating toward zero; in 64 bits, so that the most
// negative value divided by -1 wraps instead of trapping.
uint32_t DivideWords(uint32_t code, bool isSigned, uint32_t a, uint32_t b) {
    if (isSigned) {
        int64_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
        return static_cast<uint32_t>(code == OpDiv ? x / y : x % y);
    }
    return code == OpDiv ? a / b : a % b;
}

// "+", "-", "*" or "/" in the precision of T; false for any other code.
template <typename T>
bool ComputeFloating(uint32_t code, T x, T y, T& out) {
    switch (code) {
    case OpAdd: out = x + y; return true;
    case OpSub: out = x - y; return true;
    case OpMul: out = x * y; return true;
    case OpDiv: out = x / y; return true;
    default: return false;
    }
}

int32_t FloatingArithmetic(uint32_t code, uint32_t kind, NodeValue a, NodeValue b,
                           NodeValue& out) {
    out.bits = 0;
    bool done = kind == KindFloat ? ComputeFloating(code, a.f32, b.f32, out.f32)
                                  : ComputeFloating(code, a.f64, b.f64, out.f64);
    // This -2 and the -3 of ApplyArithmetic must stay equal to EvaluationNotEvaluable and
    // EvaluationDivisionByZero, because EvaluateBinary returns them unchanged.
    return done ? 0 : -2;
}

// Truncation into 32 or 64 bits; out of range gives the indefinite integer.
int64_t Truncate64(double d) {
    // The range test is negated so that a NaN, which fails both comparisons, takes this branch
    // too.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}
int32_t Truncate32(double d) {
    // The lower bound lets -2147483648.5 through, since it truncates to -2147483648, which still
    // fits.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

}  // namespace

uint32_t WidthOfKind(uint32_t kind) {
    switch (kind) {
    case KindBool:
    case KindChar:
    case KindUnsignedChar: return 1;
    case KindShort:
    case KindUnsignedShort: return 2;
    case KindDouble: return 8;
    default: return 4;
    }
}

bool IsNarrowKind(uint32_t kind) { return WidthOfKind(kind) < 4; }

uint32_t WidenToWord(uint32_t kind, NodeValue v) {
    switch (kind) {
    case KindBool:
    case KindUnsignedChar: return v.u8;
    case KindChar: return static_cast<uint32_t>(static_cast<int32_t>(v.i8));
    case KindShort: return static_cast<uint32_t>(static_cast<int32_t>(v.i16));
    case KindUnsignedShort: return v.u16;
    default: return v.u32;
    }
}

// The result is cut, not sign-extended: a char -1 becomes 0xFF, and WidenToWord restores the sign
// at the next use.
NodeValue NarrowToKind(uint32_t kind, uint32_t word) {
    switch (kind) {
    case KindBool: return Bits(word != 0 ? 1 : 0);
    case KindChar:
    case KindUnsignedChar: return Bits(word & 0xFF);
    case KindShort:
    case KindUnsignedShort: return Bits(word & 0xFFFF);
    default: return Bits(word);
    }
}

double ValueToDouble(uint32_t kind, int32_t bitField, NodeValue v) {
    switch (kind) {
    case KindBool: return v.u8 != 0 ? 1.0 : 0.0;
    case KindFloat: return v.f32;
    case KindDouble: return v.f64;
    default: break;
    }
    uint32_t word = WidenToWord(kind, v);
    // The word 0xFFFFFFFF becomes -1.0 for a signed kind and 4294967295.0 for an unsigned one.
    if (IsSignedKind(kind, bitField)) return static_cast<int32_t>(word);
    return word;
}

NodeValue DoubleToKind(uint32_t kind, double d) {
    switch (kind) {
    case KindBool: return Bits(d != 0.0 ? 1 : 0);
    case KindChar:
    case KindUnsignedChar:
    case KindShort:
    case KindUnsignedShort: return NarrowToKind(kind, static_cast<uint32_t>(Truncate32(d)));
    case KindFloat: return FloatValue(static_cast<float>(d));
    case KindDouble: return DoubleValue(d);
    // Truncating in 64 bits serves signed and unsigned words alike: -1.0 and 4294967295.0 both end
    // as 0xFFFFFFFF.
    default: return Bits(static_cast<uint32_t>(static_cast<uint64_t>(Truncate64(d))));
    }
}

int32_t ApplyArithmetic(uint32_t code, uint32_t kind, int32_t bitField, NodeValue a, NodeValue b,
                        NodeValue& out) {
    if (kind == KindFloat || kind == KindDouble) return FloatingArithmetic(code, kind, a, b, out);
    if (code == OpDiv || code == OpMod) {
        // Must come before DivideWords, where a zero divisor would be undefined; `out` is left
        // unwritten.
        if (DivisorWord(kind, b) == 0) return -3;
        // bytes and halves divide sign- or zero-extended, as their kind says
        uint32_t x = WidenToWord(kind == KindBool ? KindChar : kind, a);
        uint32_t y = WidenToWord(kind == KindBool ? KindChar : kind, b);
        // For char, -128 / -1 gives 128, which is cut to 0x80 and reads back as -128.
        out = NarrowToKind(kind, DivideWords(code, IsSignedKind(kind, bitField), x, y));
        return 0;
    }
    // a bool product multiplies its sign-extended bytes
    uint32_t widenAs = (kind == KindBool && code == OpMul) ? KindChar : kind;
    uint32_t x = WidenToWord(widenAs, a), y = WidenToWord(widenAs, b);
    // Unsigned words wrap where signed ones would be undefined: char 100 + 100 gives 200, stored
    // as 0xC8, which reads back as -56.
    uint32_t r = code == OpAdd ? x + y : code == OpSub ? x - y : x * y;
    out = NarrowToKind(kind, r);
    return 0;
}

NodeValue ShiftRight(uint32_t kind, int32_t bitField, NodeValue a, uint32_t count) {
    // C++ leaves a shift of a 32-bit word by 32 or more undefined; here a count of 33 shifts by 1.
    uint32_t n = count % 32;
    uint32_t word = WidenToWord(kind, a);
    if (IsSignedKind(kind, bitField) && kind != KindBool)
        return NarrowToKind(kind, static_cast<uint32_t>(static_cast<int32_t>(word) >> n));
    return NarrowToKind(kind, word >> n);
}

NodeValue ShiftLeft(uint32_t kind, NodeValue a, uint32_t count) {
    uint32_t word = a.u32 << (count % 32);
    if (kind == KindBool) return Bits((word & 0xFF) != 0 ? 1 : 0);
    // Bits shifted above a char or short stay in the word; WidenToWord later looks at the kind's
    // low bytes alone.
    return Bits(word);
}

NodeValue Negate(uint32_t kind, NodeValue a) {
    switch (kind) {
    // Minus true is -1, which is nonzero and so still true.
    case KindBool: return a;
    case KindFloat: return FloatValue(-a.f32);
    case KindDouble: return DoubleValue(-a.f64);
    default: return Bits(0u - a.u32);
    }
}

NodeValue Complement(uint32_t kind, NodeValue a) {
    uint32_t word = ~a.u32;
    // ~1 is 0xFFFFFFFE, whose low byte is nonzero, so true and false both complement to true.
    if (kind == KindBool) return Bits((word & 0xFF) != 0 ? 1 : 0);
    return Bits(word);
}

bool CompareDoubles(uint32_t code, double a, double b) { return CompareTyped(code, a, b); }
