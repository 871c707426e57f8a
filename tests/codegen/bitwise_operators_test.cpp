// | ^ & ~ << >> * / % run on the emulator over tables of operands in every
// integer width and sign, and on bool, bit fields and floating values.
#include <algorithm>
#include <cmath>

#include "codegen/codegen_state.h"
#include "operator_table.h"

namespace {

using codegentest::RunOutcome;
using optable::IntegerTable;
using optable::IntegerType;

// Adds nothing to its base, but the separate class gives these tests a suite name of their own to
// instantiate.
class BitwiseTable : public IntegerTable {};
class BitwiseRun : public codegentest::CodegenTest {};

TEST_P(BitwiseTable, BitwiseOperatorsAndProducts) {
    // The expected results are computed in 64 bits for signed and unsigned types alike. The low
    // bits of these results depend only on the low bits of the operands, so they are right at any
    // narrower width.
    ForEachPair([&](int64_t a, int64_t b) {
        CheckBinary("|", a, b, a | b);
        CheckBinary("^", a, b, a ^ b);
        CheckBinary("&", a, b, a & b);
        // The unsigned multiplication avoids signed overflow in the test itself, which two large
        // unsigned 32-bit operands would cause.
        CheckBinary("*", a, b, int64_t(uint64_t(a) * uint64_t(b)));
    });
}

TEST_P(BitwiseTable, QuotientsAndRemainders) {
    const IntegerType& t = GetParam();
    ForEachPair([&](int64_t a, int64_t b) {
        // The return leaves only this pair out, and the table goes on with the next. Types
        // narrower than 32 bits still divide by -1.
        if (b == 0 || (t.bits == 32 && !t.isUnsigned && b == -1)) return;  // undefined
        CheckBinary("/", a, b, a / b);
        CheckBinary("%", a, b, a % b);
    });
}

TEST_P(BitwiseTable, Shifts) {
    const IntegerType& t = GetParam();
    for (int64_t x : optable::EdgeValues)
        for (int64_t n : {0, 1, 3, 7, int(t.bits) - 1}) {
            // The shift must see the sign that the bits have in this type. As a signed 8-bit value
            // 0x80 is -128 and shifts right by 7 to -1; unsigned it is 128 and gives 1.
            int64_t a = t.Narrow(x);
            // The cast to unsigned keeps the left shift of a negative operand defined in the
            // test's own arithmetic.
            CheckBinary("<<", a, n, int64_t(uint64_t(a) << n));
            CheckBinary(">>", a, n, a >> n);
        }
}

TEST_P(BitwiseTable, Complement) {
    const IntegerType& t = GetParam();
    for (int64_t x : optable::EdgeValues) {
        SetValue(*x_, int32_t(x));
        EXPECT_EQ(Run("~x").Int(), int32_t(t.Narrow(~x))) << x;
        // With z at 0 the value is still x, but it is the result of an operation and no longer a
        // variable in memory. The next check takes the operand as a constant.
        EXPECT_EQ(Run("~(x|z)").Int(), int32_t(t.Narrow(~x))) << x;
        EXPECT_EQ(Run("~" + optable::Literal(t, x)).Int(), int32_t(t.Narrow(~x))) << x;
    }
}

// Each test of the table runs for each entry of IntegerTypes.
INSTANTIATE_TEST_SUITE_P(Types, BitwiseTable, ::testing::ValuesIn(optable::IntegerTypes),
                         optable::TypeName);

TEST_F(BitwiseRun, GlobalOperandsAndBoolsAndBitFields) {
    Declare("int g = 0x0F0F; unsigned char gc = 0xF0; bool t = true, f = false;"
            "struct S { int a : 5; unsigned b : 4; int c; } s = {-3, 9, 100};");
    // A shifted field keeps the field's type: 9 << 2 in four bits is 4.
    const struct {
        const char* text;
        // Results stay in the type of the left operand where that is narrow: gc << 1 is 0x1E0 and
        // is cut to 0xE0. The signed field a is sign-extended when read, so ~(-3) is 2 and -3 >> 1
        // is -2.
        int32_t value;
    } rows[] = {{"g | 0xF000", 0xFF0F}, {"g & gc", 0}, {"gc ^ gc", 0}, {"gc >> 4", 0xF},
                {"gc << 1", 0xE0}, {"g % 0x100", 0xF}, {"g / s.c", 0x0F0F / 100},
                {"s.a * s.c", -300}, {"s.b * s.c", 900}, {"s.a >> 1", -2}, {"s.b << 2", 4},
                {"~s.a", 2}, {"t & f", 0}, {"t | f", 1}, {"t ^ t", 0}, {"t * t", 1}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
}

TEST_F(BitwiseRun, FloatingProductsAndQuotients) {
    // The smallest positive double and 1e308 drive results to the ends of the range: 1e308 * 1e308
    // overflows to infinity, and 1e308 divided by the tiny value does too.
    const double inf = INFINITY, nan = NAN, tiny = 4.9e-324;
    Local("double x", 0.0);
    Local("double y", 0.0);
    const double values[] = {0.0, -0.0, 1.5, -3.0, inf, -inf, nan, tiny, 1e308};
    SymbolRecord& x = Global("x");
    SymbolRecord& y = Global("y");
    for (double a : values)
        for (double b : values) {
            SetValue(x, a);
            SetValue(y, b);
            for (const char* op : {"*", "/"}) {
                // The expected value comes from the same operation in the test's own double
                // arithmetic, including division by zero and infinity times zero.
                double expected = *op == '*' ? a * b : a / b;
                // Negating twice leaves the value and its sign as they were but makes the operand
                // a computed one. The four forms cover a plain or computed operand on either side.
                for (std::string form : {std::string("x ") + op + " y", std::string("-(-x) ") + op + " y",
                                         std::string("x ") + op + " -(-y)", std::string("-(-x) ") + op + " -(-y)"}) {
                    RunOutcome r = Run(form);
                    ASSERT_TRUE(r.ran) << form;
                    double got = r.Double();
                    // A NaN is not equal to itself, so an equality check would fail even for the
                    // right result.
                    if (std::isnan(expected)) {
                        EXPECT_TRUE(std::isnan(got)) << form << " " << a << " " << b;
                    } else {
                        EXPECT_EQ(got, expected) << form << " " << a << " " << b;
                        // 0.0 and -0.0 compare equal, so the sign needs its own check: -3.0 * 0.0
                        // must give -0.0.
                        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << form;
                    }
                }
            }
        }
    Local("float f", 2.5f);
    EXPECT_EQ(Run("f * 4.0f").Double(), 10.0);
    // 0.4 has no exact binary form, so this is compared within a few units of float precision; 2.5
    // * 4 is exact and needs no such margin.
    EXPECT_FLOAT_EQ(float(Run("1.0f / f").Double()), 0.4f);
}

}  // namespace

namespace {

// Operands reached through EAX and EDX: the pointers are loaded into the
// first free registers, which the busy set makes EAX and EDX.
class DivisionRegisters : public codegentest::CodegenTest,
                          public ::testing::WithParamInterface<optable::IntegerType> {};

// The divide instruction takes its dividend in EDX:EAX and leaves quotient and remainder there. If
// those registers also hold the operands' addresses, both operands must be read or moved before
// they are overwritten.
TEST_P(DivisionRegisters, OperandsAddressedThroughEaxAndEdx) {
    const optable::IntegerType& t = GetParam();
    std::string n = t.name;
    Declare(n + " ga, gb;");
    Local(n + "* p", 0);
    Local(n + "* q", 0);
    RunTree(Parse("p"));
    // The pointers hold the addresses of ga and gb, so *p and *q are memory operands reached
    // through a register.
    SetValue(Global("p"), AddressOf(Global("ga")));
    SetValue(Global("q"), AddressOf(Global("gb")));
    const uint32_t others = RegESI | RegEDI | RegECX;
    for (int64_t x : optable::EdgeValues)
        for (int64_t y : {int64_t(1), int64_t(-1), int64_t(3), int64_t(0x80), int64_t(-7)}) {
            // One source value gives different divisors by type: -1 is 255 in an unsigned 8-bit
            // type, and 0x80 is -128 in a signed one.
            int64_t a = t.Narrow(x), b = t.Narrow(y);
            if (b == 0 || (t.bits == 32 && !t.isUnsigned && b == -1)) continue;
            const struct {
                const char* text;
                // The rows also divide *q by itself, where both operands come through the same
                // pointer, and divide by the constant 7, which is not in memory. The product is
                // taken as unsigned to avoid signed overflow here.
                int64_t value;
            } rows[] = {{"*p / *q", a / b}, {"*p % *q", a % b}, {"*q * *p", int64_t(uint64_t(a) * uint64_t(b))},
                        {"*q / *q", 1}, {"*p % 7", a % 7}, {"*p / 7", a / 7}};
            for (const auto& row : rows) {
                // ga and gb are set through the pointers first.
                std::string text = "(*p = " + optable::Literal(t, a) + "), (*q = " + optable::Literal(t, b) + "), " + row.text;
                // With nothing busy the registers are chosen freely. The second set leaves EAX,
                // EDX and EBX, and the third only EAX and EDX, so the addresses have to share the
                // registers that the division needs.
                for (uint32_t busy : {0u, others, others | RegEBX}) {
                    RunOutcome r = RunTree(Parse(text), busy);
                    ASSERT_TRUE(r.ran) << n << " " << text << " busy " << busy;
                    EXPECT_EQ(r.Int(), int32_t(t.Narrow(row.value))) << n << " " << text << " busy " << busy;
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Types, DivisionRegisters, ::testing::ValuesIn(optable::IntegerTypes),
                         optable::TypeName);

// A shift by a variable count takes it from CL only. The | with z = 0 keeps the count at 4 but
// makes it a computed value held in a register.
TEST_F(BitwiseRun, ShiftCountsInRegistersWithoutAByteForm) {
    Local("int x", 0x1234);
    Local("int n", 4);
    Local("int z", 0);
    // With EAX busy the count (n|z) lands in ESI, which has no 8-bit form.
    RunOutcome r = RunTree(Parse("x << (n|z)"), RegEAX);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Int(), 0x12340);
    // The whole register is moved because ESI has no name for its low byte; the shift then uses
    // the low byte of ECX.
    EXPECT_NE(std::find(r.code.begin(), r.code.end(), "MOV ECX,ESI"), r.code.end());
    // Now ECX is busy as well, so its old value has to be saved around the shift and put back.
    RunOutcome kept = RunTree(Parse("x >> (n|z)"), RegEAX | RegECX);
    ASSERT_TRUE(kept.ran);
    EXPECT_EQ(kept.Int(), 0x123);
    // rfind with a start of 0 tests for a prefix: the code begins with a move, so the push of ECX
    // comes later and not at the front.
    EXPECT_EQ(kept.code.front().rfind("MOV", 0), 0u);
    EXPECT_NE(std::find(kept.code.begin(), kept.code.end(), "PUSH ECX"), kept.code.end());
    // The restore must follow the shift, which still needs the count in ECX.
    EXPECT_EQ(kept.code.back(), "POP ECX");
}

TEST_F(BitwiseRun, DivisionRecordsEaxAndEdxAsUsed) {
    Local("int a", 100);
    Local("int b", 7);
    RunOutcome r = Run("a % b");
    EXPECT_EQ(r.Int(), 2);
    // The result, 100 % 7 = 2, comes from EDX alone, but the division changes EAX too. Both must
    // be recorded, or code around it could keep a live value in the other one.
    EXPECT_EQ(r.usedRegisters & (RegEAX | RegEDX), uint32_t(RegEAX | RegEDX));
    // With both registers busy their contents must survive. As the last instruction restores EAX,
    // the quotient, 14, has to be moved out of it before that.
    RunOutcome saved = RunTree(Parse("a / b"), RegEAX | RegEDX);
    EXPECT_EQ(saved.Int(), 14);
    EXPECT_EQ(saved.code.back(), "POP EAX");
}

}  // namespace
