/*
 * Drives the evaluator's arithmetic helpers directly, with raw operand bits and a kind code,
 * without a program or a debugger session. The kind decides the width and sign of an operation,
 * and where no kind applies, a bit field width takes over: positive for an int field, negative for
 * other fields. Integer results are compared in the width of their kind, and an integer division
 * by zero is reported through the return code, while a floating one gives a value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/operator_codes.h"
#include "core/type_desc.h"
#include "debugger/evaluator_arithmetic.h"
#include "debugger/expression_evaluator.h"

namespace {

// Builds an operand from raw bits; their meaning comes from the kind passed along, so 0xFF is -1
// as KindChar and 255 as KindUnsignedChar.
NodeValue Word(uint32_t w) {
    NodeValue v{0};
    v.bits = w;
    return v;
}

TEST(EvaluatorArithmeticTest, BitFieldsExtendFromTheirWidth) {
    // A positive width copies the field's top bit upward: in width 20 the word 0x80000 has bit 19
    // set and becomes 0xFFF80000. Widths 0, 32 and -32 leave the word as it is.
    struct Case {
        int32_t width;
        uint32_t word, expected;
    } cases[] = {
        {3, 0x7, 0xFFFFFFFF},        // an int bit field of 111 is -1
        {3, 0x3, 0x3},
        {-3, 0xFF, 0x7},             // other bit fields keep their low bits
        {-20, 0xFFFFF, 0xFFFFF},     // the largest 20-bit value loses nothing
        {20, 0x80000, 0xFFF80000},
        {0, 0x12345678, 0x12345678},
        {32, 0x87654321, 0x87654321},
        {-32, 0x87654321, 0x87654321},
        {1, 1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        uint32_t word = c.word;
        ExtendBitFieldValue(c.width, word);
        EXPECT_EQ(word, c.expected) << c.width << " " << c.word;
    }
}

TEST(EvaluatorArithmeticTest, DivisionTruncatesTowardZeroInTheKindsWidth) {
    // The same bits divide differently by kind: 0xFFF9 / 2 is -7 / 2 = -3 = 0xFFFD as a short, but
    // 65529 / 2 = 32764 = 0x7FFC as an unsigned short.
    struct Case {
        uint32_t code, kind;
        uint32_t a, b;
        int32_t result;
        uint32_t expected;  // compared in the kind's width
    } cases[] = {
        {OpDiv, KindInt, 0x80000000, 0xFFFFFFFF, 0, 0x80000000},  // wraps, never traps
        {OpMod, KindInt, 0x80000000, 0xFFFFFFFF, 0, 0},
        {OpDiv, KindInt, static_cast<uint32_t>(-7), 2, 0, static_cast<uint32_t>(-3)},
        {OpMod, KindInt, static_cast<uint32_t>(-7), 2, 0, static_cast<uint32_t>(-1)},
        {OpDiv, KindUnsignedInt, 0xFFFFFFFE, 2, 0, 0x7FFFFFFF},
        {OpDiv, KindShort, 0xFFF9, 2, 0, 0xFFFD},
        {OpDiv, KindUnsignedShort, 0xFFF9, 2, 0, 0x7FFC},
        {OpDiv, KindChar, 0x80, 0xFF, 0, 0x80},
        {OpDiv, KindUnsignedChar, 200, 3, 0, 66},
        {OpDiv, KindInt, 1, 0, -3, 0},
        {OpMod, KindUnsignedChar, 1, 0x100, -3, 0},  // zero in the byte
        {OpDiv, KindBool, 1, 0, -3, 0},
        {OpDiv, 0, 1, 0, -3, 0},                      // a pointer or enum
        {OpAdd, KindUnsignedChar, 200, 100, 0, 44},
        {OpMul, KindShort, 300, 300, 0, (300 * 300) & 0xFFFF},
        {OpSub, KindBool, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        NodeValue out{0};
        int32_t r = ApplyArithmetic(c.code, c.kind, 0, Word(c.a), Word(c.b), out);
        EXPECT_EQ(r, c.result) << c.code << " " << c.kind;
        if (r == 0) {
            uint32_t width = WidthOfKind(c.kind);
            // A width of 4 needs its own branch, because shifting a 32-bit one by 32 is undefined.
            // Bits above a narrower kind are masked off and not checked.
            uint32_t mask = width >= 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1;
            EXPECT_EQ(out.u32 & mask, c.expected) << c.code << " " << c.kind;
        }
    }
}

TEST(EvaluatorArithmeticTest, FloatingDivisionByZeroIsAValue) {
    // b stays zero throughout: 1.0 / 0.0 is infinity and 0.0f / 0.0f is NaN, and both calls return
    // 0 where an integer division returns -3.
    NodeValue a{0}, b{0}, out{0};
    a.f64 = 1.0;
    EXPECT_EQ(ApplyArithmetic(OpDiv, KindDouble, 0, a, b, out), 0);
    EXPECT_TRUE(std::isinf(out.f64));
    a.f32 = 0.0f;
    EXPECT_EQ(ApplyArithmetic(OpDiv, KindFloat, 0, a, b, out), 0);
    EXPECT_TRUE(std::isnan(out.f32));
}

TEST(EvaluatorArithmeticTest, ShiftsAndConversionsFollowTheKind) {
    EXPECT_EQ(ShiftRight(KindChar, 0, Word(0xFF), 1).u8, 0xFF);  // -1 >> 1 is -1
    EXPECT_EQ(ShiftRight(KindUnsignedChar, 0, Word(0xFF), 1).u8, 127);
    EXPECT_EQ(ShiftRight(0, 3, Word(0xFFFFFFF0), 33).u32, 0xFFFFFFF8);  // int bit field, count mod 32
    EXPECT_EQ(ShiftRight(0, -3, Word(0xFFFFFFF0), 1).u32, 0x7FFFFFF8);
    // 1 << 8 is 256, whose low byte is 0, so the bool becomes 0 and not "nonzero, hence 1".
    EXPECT_EQ(ShiftLeft(KindBool, Word(1), 8).u32, 0u);
    EXPECT_EQ(DoubleToKind(KindInt, 1e30).u32, 0u);                 // the indefinite integer's low word
    EXPECT_EQ(DoubleToKind(KindChar, -1.9).u8, 0xFF);
    EXPECT_EQ(DoubleToKind(KindUnsignedInt, 4294967295.0).u32, 0xFFFFFFFFu);
    EXPECT_EQ(DoubleToKind(KindBool, std::numeric_limits<double>::quiet_NaN()).u8, 1);
    EXPECT_EQ(ValueToDouble(KindChar, 0, Word(0xFF)), -1.0);
    EXPECT_EQ(ValueToDouble(0, 0, Word(0xFFFFFFFF)), 4294967295.0);  // pointers are unsigned
    EXPECT_EQ(ValueToDouble(0, 5, Word(0xFFFFFFFF)), -1.0);          // an int bit field is not
    double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to everything, so only the not-equal comparison holds.
    EXPECT_TRUE(CompareDoubles(OpNotEqual, nan, 1.0));
    for (uint32_t code : {OpEqual, OpLess, OpGreater, OpLessEqual, OpGreaterEqual})
        EXPECT_FALSE(CompareDoubles(code, nan, 1.0)) << code;
}

}  // namespace
