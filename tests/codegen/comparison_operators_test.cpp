// Comparisons, !, && || and ?: run on the emulator: in value and jump modes,
// over integer tables in every width and sign, and floating values with NaN.
#include <cmath>

#include "operator_table.h"

namespace {

using codegentest::RunOutcome;
using optable::IntegerTable;
using optable::IntegerType;

class ComparisonTable : public IntegerTable {};
class ComparisonRun : public codegentest::CodegenTest {};

TEST_P(ComparisonTable, RelationsAndEquality) {
    // The expected truth is worked out in 64 bits, where every 32-bit signed or unsigned value
    // keeps its own sign and order.
    ForEachPair([&](int64_t a, int64_t b) {
        CheckBinary("==", a, b, a == b);
        CheckBinary("!=", a, b, a != b);
        CheckBinary("<", a, b, a < b);
        CheckBinary(">", a, b, a > b);
        CheckBinary("<=", a, b, a <= b);
        CheckBinary(">=", a, b, a >= b);
    });
}

TEST_P(ComparisonTable, JumpModesFollowTheTruth) {
    for (int64_t x : optable::EdgeValues) {
        SetValue(*x_, int32_t(x));
        // 0x80 has the top bit of a byte set: it narrows to -128 in a signed char and to 128 in an
        // unsigned one. With x at 0, x < y is then false for the first and true for the second.
        SetValue(*y_, int32_t(0x80));
        const IntegerType& t = GetParam();
        int64_t a = t.Narrow(x), b = t.Narrow(0x80);
        const struct {
            const char* text;
            bool truth;
        } rows[] = {{"x < y", a < b}, {"x >= y", a >= b}, {"x == 0", a == 0}, {"0 != x", a != 0},
                    {"(bool)x", a != 0}, {"!x", a == 0}, {"x && y", a && b}, {"x || z", a != 0},
                    {"!(x < y) && z == 0", !(a < b)}, {"x ? y > 0 : z != 0", a ? b > 0 : false}};
        for (const auto& row : rows) {
            ExprNode tree = Parse(row.text);
            // EAX reads 1 when the jump was taken, so the next mode, which jumps on false, expects
            // the opposite for the same tree.
            EXPECT_EQ(RunJump(tree, EvalJumpIfTrue).run.eax, uint32_t(row.truth)) << row.text << " " << a;
            EXPECT_EQ(RunJump(tree, EvalJumpIfFalse).run.eax, uint32_t(!row.truth)) << row.text << " " << a;
            EXPECT_EQ(Run(row.text).Int() != 0, row.truth) << row.text << " " << a;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ComparisonTable, ::testing::ValuesIn(optable::IntegerTypes),
                         optable::TypeName);

TEST_F(ComparisonRun, FloatingComparisonsAreFalseWithNaNExceptNotEqual) {
    // The two zeros must compare equal, the infinities order beyond everything finite, and
    // 4.9e-324, the smallest denormal, must not be taken for zero.
    const double values[] = {0.0, -0.0, 1.5, -2.0, INFINITY, -INFINITY, NAN, 4.9e-324};
    SymbolRecord& x = Local("double x", 0.0);
    SymbolRecord& y = Local("double y", 0.0);
    const char* ops[] = {"==", "!=", "<", ">", "<=", ">="};
    for (double a : values)
        for (double b : values) {
            SetValue(x, a);
            SetValue(y, b);
            const bool expected[] = {a == b, a != b, a < b, a > b, a <= b, a >= b};
            for (int k = 0; k < 6; ++k) {
                std::string op = ops[k];
                // Negating twice keeps the value, NaN included, but turns a plain variable into a
                // computed operand. The four forms put such an operand on neither side, on the
                // left, on the right and on both.
                for (const std::string& form : {"x " + op + " y", "-(-x) " + op + " y",
                                                "x " + op + " -(-y)", "-(-x) " + op + " -(-y)"}) {
                    RunOutcome r = Run(form);
                    ASSERT_TRUE(r.ran) << form;
                    EXPECT_EQ(r.Int(), int32_t(expected[k])) << form << " " << a << " " << b;
                }
                // With a NaN, x < y is false and the jump must be taken. Reversing the test to x
                // >= y would not do, because that is false as well.
                EXPECT_EQ(RunJump(Parse("x " + op + " y"), EvalJumpIfFalse).run.eax,
                          uint32_t(!expected[k]))
                    << op << " " << a << " " << b;
            }
        }
    SetValue(x, double(NAN));
    // A constant on either side is tried too, since the loops above compare only variables.
    EXPECT_EQ(Run("x < 1.0").Int(), 0);
    EXPECT_EQ(Run("1.0 >= x").Int(), 0);
    EXPECT_EQ(Run("x != 1.0").Int(), 1);
    EXPECT_EQ(Run("!x").Int(), 0);  // a NaN is not zero
}

TEST_F(ComparisonRun, LogicalOperatorsShortCircuitInValueContext) {
    Declare("struct S { int x; }; S s = {5};");
    SymbolRecord& p = Local("S* p", 0);
    Local("int zero", 0);
    Local("int one", 1);
    const struct {
        const char* text;
        int32_t value;
    } nullRows[] = {{"p && p->x", 0}, {"!p || p->x", 1}, {"zero && 1 / zero", 0},
                    {"one || 1 / zero", 1}, {"(p && p->x == 5) || zero", 0}};
    for (const auto& row : nullRows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
    RunTree(Parse("zero"));
    SetValue(p, AddressOf(Global("s")));
    // p->x is 5, yet the result is 1: the operators yield a truth value and not the operand that
    // decided it.
    EXPECT_EQ(Run("p && p->x").Int(), 1);
    EXPECT_EQ(Run("p && p->x == 4").Int(), 0);
    EXPECT_EQ(Run("!p || p->x == 5").Int(), 1);
}

TEST_F(ComparisonRun, ConditionalOperatorChoosesOneBranch) {
    Local("int i", 7);
    Local("int zero", 0);
    Local("double d", 2.5);
    Local("char c", char(-3));
    Local("unsigned short w", uint16_t(0xFFFF));
    const struct {
        const char* text;
        // Values narrower than int must arrive widened by their own sign: c gives -3, while w
        // gives 65535 and not -1. The 1 / zero row also shows that the branch not chosen does not
        // run.
        int32_t value;
    } rows[] = {{"i ? i : zero", 7}, {"zero ? 1 / zero : i + 1", 8}, {"i > 5 ? c : (char)1", -3},
                {"zero ? w : (unsigned short)2", 2}, {"i ? w : w", 0xFFFF},
                {"i == 7 ? (zero ? 1 : 2) : 3", 2}, {"c < 0 ? i < 8 : zero > 1", 1}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
    EXPECT_EQ(Run("i ? d : 1.0").Double(), 2.5);
    EXPECT_EQ(Run("zero ? d : -d").Double(), -2.5);
    // 2.5 + 0.5. Whichever branch runs, each conditional must leave exactly one value on the x87
    // stack, or the addition would take the wrong operands.
    EXPECT_EQ(Run("(i ? d : 0.5) + (zero ? d : 0.5)").Double(), 3.0);
}

}  // namespace
