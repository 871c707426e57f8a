// Constant values are kept in the bytes of their kind and computed on exactly
// those bytes in unsigned 32-bit arithmetic, so results wrap to the width of
// the kind and nothing here can overflow a signed type of the compiler itself.
#include "parser/expressions/constant_folding.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/conversion_checks.h"
#include "core/diagnostic_codes.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/typed_comparison.h"

namespace {

// How an operation reads and writes the bytes of a constant.
enum ShapeClass { ShapeBool, ShapeSigned, ShapeUnsigned, ShapeFloat, ShapeDouble, ShapeField };

struct Shape {
    ShapeClass cls = ShapeUnsigned;
    uint32_t bits = 32;  // 8, 16 or 32 for the integral shapes
    int32_t width = 0;   // bit fields: positive signed, negative unsigned
};

Shape ShapeOfKind(uint32_t kind) {
    switch (kind) {
    case KindBool: return {ShapeBool, 8, 0};
    case KindChar: return {ShapeSigned, 8, 0};
    case KindUnsignedChar: return {ShapeUnsigned, 8, 0};
    case KindShort: return {ShapeSigned, 16, 0};
    case KindUnsignedShort: return {ShapeUnsigned, 16, 0};
    case KindInt:
    case KindLong: return {ShapeSigned, 32, 0};
    case KindFloat: return {ShapeFloat, 32, 0};
    case KindDouble: return {ShapeDouble, 64, 0};
    default: return {ShapeUnsigned, 32, 0};
    }
}

// An enumeration counts as int; a bit field by its width.
Shape ShapeOf(const TypeDesc& t) {
    int32_t w = GetBitFieldWidth(t);
    if (w != 0) return {ShapeField, 32, w};
    uint32_t kind = GetBasicTypeCode(t);
    if (kind == NoBasicType && GetEnumOfType(t)) kind = KindInt;
    return ShapeOfKind(kind);
}

bool IsSignedShape(const Shape& s) {
    return s.cls == ShapeSigned || (s.cls == ShapeField && s.width > 0);
}

// Keeps the low |w| bits; a signed field copies bit w-1 upwards.
uint32_t NormaliseToField(uint32_t v, int32_t w) {
    uint32_t bits = static_cast<uint32_t>(w < 0 ? -w : w);
    if (bits == 0 || bits >= 32) return v;
    uint32_t mask = (1u << bits) - 1u;
    v &= mask;
    if (w > 0) {
        uint32_t sign = 1u << (bits - 1);
        v = (v ^ sign) - sign;
    }
    return v;
}

// The 32-bit word of an integral constant, extended by its shape's signedness.
uint32_t ReadWord(const NodeValue& v, const Shape& s) {
    bool sign = IsSignedShape(s);
    switch (s.bits) {
    case 8: return sign ? static_cast<uint32_t>(static_cast<int32_t>(v.i8)) : v.u8;
    case 16: return sign ? static_cast<uint32_t>(static_cast<int32_t>(v.i16)) : v.u16;
    default: return v.u32;
    }
}

void WriteWord(NodeValue& v, const Shape& s, uint32_t word) {
    v.bits = 0;
    if (s.cls == ShapeBool) {
        v.u8 = word != 0 ? 1 : 0;
    } else if (s.cls == ShapeField) {
        v.u32 = NormaliseToField(word, s.width);
    } else if (s.bits == 8) {
        v.u8 = static_cast<uint8_t>(word);
    } else if (s.bits == 16) {
        v.u16 = static_cast<uint16_t>(word);
    } else {
        v.u32 = word;
    }
}

// A constant read for conversion: an exact integer or a floating value.
struct Reading {
    bool floating = false;
    double f = 0.0;
    int64_t i = 0;
};

Reading ReadValue(const NodeValue& v, const Shape& s) {
    Reading r;
    if (s.cls == ShapeFloat || s.cls == ShapeDouble) {
        r.floating = true;
        r.f = s.cls == ShapeFloat ? static_cast<double>(v.f32) : v.f64;
    } else if (IsSignedShape(s)) {
        r.i = static_cast<int32_t>(ReadWord(v, s));
    } else {
        r.i = ReadWord(v, s);
    }
    return r;
}

// Truncation toward zero. A NaN, an infinity or a value beyond 64 bits gives
// the 64-bit integer indefinite value (only the sign bit set), as the x87's
// 64-bit store does, instead of the undefined conversion.
int64_t TruncateToInt64(double d) {
    const double limit = 9223372036854775808.0;  // 2^63
    if (!(d > -limit && d < limit)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Round to nearest single precision; values beyond the largest float go to
// it or to infinity as IEEE rounding does, without an out-of-range conversion.
float ToNearestFloat(double d) {
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
        const double halfway = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        float big = std::fabs(d) < halfway ? FLT_MAX : HUGE_VALF;
        return d < 0 ? -big : big;
    }
    return static_cast<float>(d);
}

// IEEE division with a zero divisor computed without dividing by zero.
template <typename T>
T DivideFloating(T a, T b) {
    if (b != 0) return a / b;
    if (a == 0 || std::isnan(a)) return std::numeric_limits<T>::quiet_NaN();
    bool negative = std::signbit(a) != std::signbit(b);
    return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
}

bool IsComparison(uint32_t code) { return code >= OpEqual && code <= OpGreaterEqual; }

template <typename T>
bool ComputeFloating(uint32_t code, T a, T b, T& out) {
    switch (code) {
    case OpAdd: out = a + b; return true;
    case OpSub: out = a - b; return true;
    case OpMul: out = a * b; return true;
    case OpDiv: out = DivideFloating(a, b); return true;
    default: return false;
    }
}

uint32_t ShiftRight(uint32_t v, uint32_t n, bool arithmetic) {
    if (arithmetic && (v & 0x80000000u)) return ~(~v >> n);
    return v >> n;
}

// 0 on success, else the diagnostic code.
uint32_t ComputeIntegral(uint32_t code, uint32_t a, uint32_t b, const Shape& s, uint32_t& out) {
    bool sign = IsSignedShape(s);
    switch (code) {
    case OpAdd: out = a + b; return 0;
    case OpSub: out = a - b; return 0;
    case OpMul: out = a * b; return 0;
    case OpBitOr: out = a | b; return 0;
    case OpBitXor: out = a ^ b; return 0;
    case OpBitAnd: out = a & b; return 0;
    case OpShl: out = a << (b & 31u); return 0;
    case OpShr: out = ShiftRight(a, b & 31u, sign); return 0;
    case OpDiv:
    case OpMod:
        if (b == 0) return kDivisionByZero;
        if (sign) {
            int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
            // The one overflowing quotient wraps as two's complement does; its remainder is 0.
            if (x == INT32_MIN && y == -1)
                out = code == OpDiv ? a : 0u;
            else
                out = static_cast<uint32_t>(code == OpDiv ? x / y : x % y);
        } else {
            out = code == OpDiv ? a / b : a % b;
        }
        return 0;
    default: return kOperandTypeMismatch;
    }
}

bool CompareIntegral(uint32_t code, uint32_t a, uint32_t b, const Shape& s) {
    if (IsSignedShape(s)) return CompareTyped(code, static_cast<int32_t>(a), static_cast<int32_t>(b));
    return CompareTyped(code, a, b);
}

bool Fail(ErrorRecord* error, uint32_t code) {
    if (error) {
        error->code = code;
        error->secondText.clear();
        error->relatedSymbol = nullptr;
    }
    return false;
}

void MakeConstant(ExprNode& n) {
    n.valueClass = ValueConstant;
    n.lvalue = 0;
}

}  // namespace

void FoldConstantConversion(ExprNode& constant, const TypeDesc& target) {
    Reading r = ReadValue(constant.value, ShapeOf(constant.type));
    Shape t = ShapeOf(target);
    NodeValue out{0};
    if (t.cls == ShapeBool) {
        out.u8 = (r.floating ? r.f != 0.0 : r.i != 0) ? 1 : 0;
    } else if (t.cls == ShapeFloat) {
        out.f32 = r.floating ? ToNearestFloat(r.f) : static_cast<float>(r.i);
    } else if (t.cls == ShapeDouble) {
        out.f64 = r.floating ? r.f : static_cast<double>(r.i);
    } else {
        int64_t i = r.floating ? TruncateToInt64(r.f) : r.i;
        WriteWord(out, t, static_cast<uint32_t>(static_cast<uint64_t>(i)));
    }
    constant.value = out;
    constant.type = target;
    MakeConstant(constant);
}

bool FoldBinaryConstants(const ExprNode& left, uint32_t code, const ExprNode& right,
                         ExprNode& result, ErrorRecord* error, SymbolRecord* scope) {
    ExprNode a = left;
    ExprNode b = right;
    bool rightKeepsType = false;
    if (code == OpShl || code == OpShr) {
        FoldConstantConversion(b, MakeFundamentalType(KindUnsignedChar));
    } else if (CheckImplicitConversion(left.type, right.type, scope) >= 0) {
        FoldConstantConversion(b, left.type);
    } else {
        FoldConstantConversion(a, right.type);
        rightKeepsType = true;
    }
    bool commutative = code == OpBitOr || code == OpBitXor || code == OpBitAnd || code == OpAdd ||
                       IsComparison(code);
    ExprNode folded = commutative && rightKeepsType ? b : a;
    MakeConstant(folded);

    Shape s = ShapeOf(a.type);
    if (IsComparison(code)) {
        bool truth;
        if (s.cls == ShapeFloat)
            truth = CompareTyped(code, a.value.f32, b.value.f32);
        else if (s.cls == ShapeDouble)
            truth = CompareTyped(code, a.value.f64, b.value.f64);
        else
            truth = CompareIntegral(code, ReadWord(a.value, s), ReadWord(b.value, s), s);
        folded.type = MakeFundamentalType(KindBool);
        folded.value.bits = 0;
        folded.value.u8 = truth ? 1 : 0;
    } else if (s.cls == ShapeFloat) {
        float out;
        if (!ComputeFloating(code, a.value.f32, b.value.f32, out))
            return Fail(error, kOperandTypeMismatch);
        folded.value.bits = 0;
        folded.value.f32 = out;
    } else if (s.cls == ShapeDouble) {
        double out;
        if (!ComputeFloating(code, a.value.f64, b.value.f64, out))
            return Fail(error, kOperandTypeMismatch);
        folded.value.f64 = out;
    } else {
        Shape countShape = ShapeOfKind(KindUnsignedChar);
        bool shift = code == OpShl || code == OpShr;
        uint32_t wb = ReadWord(b.value, shift ? countShape : s);
        uint32_t out = 0;
        if (uint32_t failure = ComputeIntegral(code, ReadWord(a.value, s), wb, s, out))
            return Fail(error, failure);
        WriteWord(folded.value, s, out);
    }
    result = std::move(folded);
    return true;
}

bool FoldPrefixConstant(uint32_t code, const ExprNode& operand, ExprNode& result,
                        ErrorRecord* error) {
    ExprNode folded = operand;
    MakeConstant(folded);
    Shape s = ShapeOf(folded.type);
    switch (code) {
    case OpAdd:
        break;
    case OpNot:
        FoldConstantConversion(folded, MakeFundamentalType(KindBool));
        folded.value.u8 = folded.value.u8 ? 0 : 1;
        break;
    case OpSub:
        if (s.cls == ShapeFloat)
            folded.value.f32 = -folded.value.f32;
        else if (s.cls == ShapeDouble)
            folded.value.f64 = -folded.value.f64;
        else  // a bool stays what it was: -b is nonzero exactly when b is
            WriteWord(folded.value, s, 0u - ReadWord(folded.value, s));
        break;
    case OpBitNot:
        if (s.cls == ShapeFloat || s.cls == ShapeDouble) return Fail(error, kOperandTypeMismatch);
        // The complement of a bool is its one bit complemented, as "!" does at run time.
        if (s.cls == ShapeBool)
            WriteWord(folded.value, s, ReadWord(folded.value, s) ? 0u : 1u);
        else
            WriteWord(folded.value, s, ~ReadWord(folded.value, s));
        break;
    default:
        return Fail(error, kOperandTypeMismatch);
    }
    result = std::move(folded);
    return true;
}

double ReadConstantAsDouble(const ExprNode& constant, uint32_t kind) {
    Reading r = ReadValue(constant.value, ShapeOfKind(kind));
    return r.floating ? r.f : static_cast<double>(r.i);
}
