// + and - in both forms, pointer arithmetic and the address operators run on
// the emulator; registers that are not the expression's own stay unchanged.
#include <cmath>

#include "codegen/codegen_state.h"
#include "operator_table.h"

namespace {

using codegentest::RunOutcome;
using optable::IntegerTable;
using optable::IntegerType;
using Strings = std::vector<std::string>;

class AdditiveTable : public IntegerTable {};
class AdditiveRun : public codegentest::CodegenTest {};

TEST_P(AdditiveTable, SumsDifferencesAndNegation) {
    const IntegerType& t = GetParam();
    ForEachPair([&](int64_t a, int64_t b) {
        CheckBinary("+", a, b, a + b);
        CheckBinary("-", a, b, a - b);
    });
    // The operand of the minus comes as a variable, as a computed value and as a literal. The x|z
    // row expects the same result as x, so z must add no bits of its own. Negating in 64 bits
    // keeps the expectation free of signed overflow: -(-2147483648) is 2147483648 there, and
    // Narrow brings it into the type's range.
    for (int64_t x : optable::EdgeValues) {
        SetValue(*x_, int32_t(x));
        EXPECT_EQ(Run("-x").Int(), int32_t(t.Narrow(-x))) << x;
        EXPECT_EQ(Run("-(x|z)").Int(), int32_t(t.Narrow(-x))) << x;
        EXPECT_EQ(Run("-" + optable::Literal(t, x)).Int(), int32_t(t.Narrow(-x))) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, AdditiveTable, ::testing::ValuesIn(optable::IntegerTypes),
                         optable::TypeName);

TEST_F(AdditiveRun, FloatingSumsAndDifferencesWithTheEdges) {
    // The edges are both zeros, the infinities, NaN, the smallest subnormal and a value whose
    // double, 2e308, overflows to infinity.
    const double values[] = {0.0, -0.0, 1.5, -3.0, INFINITY, -INFINITY, NAN, 4.9e-324, 1e308};
    SymbolRecord& x = Local("double x", 0.0);
    SymbolRecord& y = Local("double y", 0.0);
    for (double a : values)
        for (double b : values) {
            SetValue(x, a);
            SetValue(y, b);
            for (const char* op : {"+", "-"}) {
                double expected = *op == '+' ? a + b : a - b;
                std::string o = op;
                // The four forms give each operand once as a plain variable and once as a computed
                // value, since -(-x) equals x.
                for (const std::string& form : {"x " + o + " y", "-(-x) " + o + " y",
                                                "x " + o + " -(-y)", "-(-x) " + o + " -(-y)"}) {
                    RunOutcome r = Run(form);
                    ASSERT_TRUE(r.ran) << form;
                    // NaN is unequal to itself, so results such as INFINITY - INFINITY need this
                    // separate check.
                    if (std::isnan(expected)) {
                        EXPECT_TRUE(std::isnan(r.Double())) << form << " " << a << " " << b;
                    } else {
                        EXPECT_EQ(r.Double(), expected) << form << " " << a << " " << b;
                        // 0.0 == -0.0 holds, so the sign is compared on its own: -0.0 + -0.0 is
                        // -0.0, but 0.0 + -0.0 is 0.0.
                        EXPECT_EQ(std::signbit(r.Double()), std::signbit(expected)) << form << " " << a << " " << b;
                    }
                }
            }
            // The sign must flip even for zeros and NaN. Computing 0 - x would fail here, as it
            // gives +0.0 for x = 0.0.
            RunOutcome n = Run("-x");
            EXPECT_EQ(std::signbit(n.Double()), !std::signbit(a)) << a;
        }
    // x still holds 1e308, the last value of the outer loop.
    EXPECT_EQ(Run("x + 1.5").Double(), 1e308 + 1.5);
    EXPECT_EQ(Run("2.0 - x").Double(), 2.0 - 1e308);
    SetValue(x, 3.0);
    SetValue(y, 0.5);
    RunOutcome nested = Run("(x + y) * (x - y) - (y - x) / (x + y)");
    // With x + y = 3.5, x - y = 2.5 and y - x = -2.5, subtracting the negative quotient turns into
    // adding 2.5 / 3.5. The product has to wait while both operands of the division are computed,
    // which makes three values at once.
    EXPECT_EQ(nested.Double(), 3.5 * 2.5 + 2.5 / 3.5);
    EXPECT_EQ(nested.x87Depth, 3u);
}

TEST_F(AdditiveRun, PointerArithmeticScalesByTheElementSize) {
    Declare("struct T { int w[3]; };"
            "int ints[8] = {0, 10, 20, 30, 40, 50, 60, 70}; T ts[4]; char five[4][5]; short ss[4] = {1, 2, 3, 4};");
    Local("int* p", 0);
    Local("T* q", 0);
    Local("int k", 3);
    Local("char c", char(2));
    Local("unsigned short u", uint16_t(1));
    // The integers are k = 3, c = 2 and u = 1. T takes 12 bytes, so q + k lies 36 bytes on; a row
    // of five takes 5 bytes, so &five[k] is 3 rows or 15 bytes away. In (p = ints + 1), ints - p
    // the -4 bytes are divided by 4 to give -1.
    const struct {
        const char* text;
        int32_t value;
    } rows[] = {{"*(ints + 3)", 30}, {"*(3 + ints)", 30}, {"ints[k]", 30}, {"*(ints + k - 1)", 20},
                {"(p = ints + 5), *(p - 2)", 30}, {"(p = ints + 5), *(p - k)", 20},
                {"(p = ints), p[k + 1]", 40}, {"(p = ints), *(p + c)", 20}, {"ss[u]", 2},
                {"(p = ints + 6), p - ints", 6}, {"(p = ints + 1), ints - p", -1},
                {"(q = ts + 3), q - ts", 3}, {"(q = ts), (char*)(q + k) - (char*)ts", 36},
                {"&five[k] - five", 3}, {"(char*)&five[k] - (char*)five", 15}, {"&ints[5] - &ints[1]", 4},
                {"*&ints[2]", 20}, {"*&*(ints + 7)", 70}, {"(ints + k)[1]", 40}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
    // A pointer loaded from memory plus a constant is an address: one load.
    SetValue(Global("p"), AddressOf(Global("ints")));
    RunOutcome folded = Run("*(p + 3)");
    EXPECT_EQ(folded.Int(), 30);
    EXPECT_EQ(folded.code, Strings{"MOV EAX,dword [EBP-4]"});
    // Three ints of 4 bytes make 12, which stays in the result's location instead of being added
    // by an instruction.
    EXPECT_EQ(folded.where.value.i32, 12);
}

// A constant index far beyond the array folds into the address modulo 2^32,
// as the same index computed at run time does, in both directions.
TEST_F(AdditiveRun, AFoldedIndexWrapsAsAComputedOne) {
    Declare("int before[3]; int ints[2];");
    // Scaled by 4, 0x1FFFFFFE gives 0x7FFFFFF8, just below 2^31, and 0x20000000 gives exactly
    // 2^31. Each row stores the pointer from the constant index in p and compares it with the one
    // computed from k or m.
    Local("int* p", 0);
    Local("int k", 0x1FFFFFFE);
    Local("int m", 0x20000000);
    for (const char* text : {"(p = ints + 0x1FFFFFFE), p == ints + k",
                             "(p = &ints[0x1FFFFFFE]), p == &ints[k]",
                             "(p = ints - 0x20000000), p == ints - m",
                             "(p = ints + 0x20000000), p == ints + m"}) {
        RunOutcome r = Run(text);
        ASSERT_TRUE(r.ran) << text;
        EXPECT_EQ(r.Int(), 1) << text;
    }
}

TEST_F(AdditiveRun, ThisIsNeverChangedInPlace) {
    Declare("struct A { int a; }; struct B { int b; }; struct S : A, B { int x; int y; void f(); };"
            "S s;");
    EnterMemberFunction("S", "s");
    // The address is known only at run time, so it is read once here and the rows are measured
    // against it.
    uint32_t self = 0;
    {
        RunOutcome r = Run("(int)this");
        ASSERT_TRUE(r.ran);
        self = r.run.eax;
    }
    // In most rows the left side of the comma works on this and is thrown away; reading this again
    // must still give self, which fails if the operation changed its register. The others check
    // the results themselves: A takes 4 bytes, so the B part starts at self + 4, and A, B, x and y
    // make 16 bytes, the step of this + 1.
    const struct {
        const char* text;
        uint32_t value;
    } rows[] = {{"((int)this + 1), (int)this", self},  {"(-(int)this), (int)this", self},
                {"(~(int)this), (int)this", self},     {"((int)this | 3), (int)this", self},
                {"((int)this << 2), (int)this", self}, {"((int)this * 3), (int)this", self},
                {"((B*)this), (int)this", self},       {"(int)(B*)this", self + 4},
                {"((int)this - 8), (int)this", self},  {"(int)this + 1", self + 1},
                {"-(int)this", uint32_t(-int32_t(self))}, {"(int)(this + 1) - (int)this", 16}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.run.eax, row.value) << row.text;
    }
}

}  // namespace
