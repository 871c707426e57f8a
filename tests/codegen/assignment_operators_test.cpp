// = and the compound assignments, ++ and -- run on the emulator: integer
// tables in every width and sign, bit-field, bool, floating and pointer
// targets, with the value of the expression and the value stored.
#include <cmath>

#include "operator_table.h"

namespace {

using codegentest::RunOutcome;
using optable::IntegerTable;
using optable::IntegerType;

// Checks one integer type per instance, taken from the test parameter. The operands x, y and z and
// the struct m come from the base class.
class AssignmentTable : public IntegerTable {
protected:
    // `x op= y` in several forms: its value, and x (or m.a) read after it.
    void CheckCompound(const std::string& op, int64_t x, int64_t y, int64_t expected) {
        const IntegerType& t = GetParam();
        // The operands are set once for two runs that expect the same result, although the first
        // run already assigns to x. This works because a run starts from the values set here and
        // does not keep what earlier code stored.
        SetOperands(x, y);
        // The right operand as a constant in source text, for the forms in which the compiler sees
        // its value. The other forms read it from a variable or compute it.
        const std::string ly = optable::Literal(t, y);
        const std::string forms[] = {"x " + op + " y", "(x " + op + " y), x",
                                     "(x " + op + " (y|z)), x", "(m.a " + op + " m.b), m.a",
                                     "(x " + op + " " + ly + "), x", "x " + op + " " + ly};
        // The plain form always, one of the others in turn.
        for (const std::string* form : {&forms[0], &forms[1 + rotation_++ % 5]}) {
            // The counter goes on from call to call, so five calls in a row cover the five other
            // forms: x read back, a computed right operand, struct members, and a constant with
            // and without the read. In (y|z) the z has to be 0 for the value to stay y.
            RunOutcome r = Run(*form);
            ASSERT_TRUE(r.ran) << t.name << ": " << *form << " x=" << x << " y=" << y;
            // The expected value is worked out in 64 bits and then cut to the type, as the store
            // does. In a signed 8-bit type 127 + 1 is 128 and becomes -128.
            EXPECT_EQ(r.Int(), int32_t(t.Narrow(expected)))
                << t.name << ": " << *form << " x=" << x << " y=" << y;
        }
    }
};
class AssignmentRun : public codegentest::CodegenTest {};

TEST_P(AssignmentTable, AssignmentAndCompoundAssignment) {
    const IntegerType& t = GetParam();
    ForEachPair([&](int64_t a, int64_t b) {
        CheckCompound("=", a, b, b);
        CheckCompound("+=", a, b, a + b);
        CheckCompound("-=", a, b, a - b);
        CheckCompound("&=", a, b, a & b);
        CheckCompound("|=", a, b, a | b);
        CheckCompound("^=", a, b, a ^ b);
        // Multiplied as unsigned because the product of two large unsigned 32-bit operands can
        // pass the signed 64-bit range, and signed overflow is undefined in the test's own code.
        CheckCompound("*=", a, b, int64_t(uint64_t(a) * uint64_t(b)));
        // A zero divisor has no result. For signed 32-bit operands -1 is left out because the
        // quotient of the smallest value does not fit and the processor faults; narrower types
        // keep it, since -128 / -1 is 128 and is simply cut to the type.
        if (b != 0 && !(t.bits == 32 && !t.isUnsigned && b == -1)) {
            CheckCompound("/=", a, b, a / b);
            CheckCompound("%=", a, b, a % b);
        }
    });
    for (int64_t x : optable::EdgeValues)
        for (int64_t n : {0, 1, 5, int(t.bits) - 1}) {
            // Shifted as unsigned so that a negative operand is not shifted left as a signed
            // number. The counts stop at the type's width less one, the last for which a shift is
            // defined.
            CheckCompound("<<=", t.Narrow(x), n, int64_t(uint64_t(t.Narrow(x)) << n));
            // Narrowing first gives the operand its type's sign, and the 64-bit shift then fills
            // correctly for both. The bits 0x80 shifted right by 7 give -1 in a signed 8-bit type
            // and 1 in an unsigned one.
            CheckCompound(">>=", t.Narrow(x), n, t.Narrow(x) >> n);
        }
}

TEST_P(AssignmentTable, IncrementAndDecrement) {
    const IntegerType& t = GetParam();
    for (int64_t x : optable::EdgeValues) {
        int64_t a = t.Narrow(x);
        // Set once for the whole table: each row starts from this value again, so the rows do not
        // depend on their order.
        SetValue(*x_, int32_t(a));
        const struct {
            const char* text;
            // The postfix forms yield the old value and the prefix forms the new one. In x++ + x
            // the right operand is read after the increment, so the sum is a + (a + 1).
            int64_t value;
        } rows[] = {{"x++", a}, {"x--", a}, {"++x", a + 1}, {"--x", a - 1}, {"(x++), x", a + 1},
                    {"(x--), x", a - 1}, {"(++x), x", a + 1}, {"x++ + x", a + a + 1},
                    {"(x = y = 5), x", 5}};
        for (const auto& row : rows) {
            RunOutcome r = Run(row.text);
            ASSERT_TRUE(r.ran) << t.name << " " << row.text;
            // An increment at the end of the range wraps: in a signed 8-bit type ++x with x = 127
            // gives -128.
            EXPECT_EQ(r.Int(), int32_t(t.Narrow(row.value))) << t.name << " " << row.text << " " << a;
        }
    }
}

// Both table tests run once for each entry of IntegerTypes, so a type added there is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P(Types, AssignmentTable, ::testing::ValuesIn(optable::IntegerTypes),
                         optable::TypeName);

TEST_F(AssignmentRun, BitFieldTargets) {
    // Field a is signed with 3 bits and holds -4 to 3; b is unsigned with 4 bits and holds 0 to
    // 15. They share one 32-bit word, so a store to one must leave the other's bits alone.
    Declare("struct S { int a : 3; unsigned b : 4; int c; };");
    // Two words: the first holds both fields and the second holds c.
    Local("S s", std::array<int32_t, 2>{0, 0});
    Local("int i", 0);
    Local("int k", 2);
    // A field is read back through a conversion, as every use of its value is.
    const struct {
        const char* text;
        // An assignment yields the value that the field holds afterwards, not the one on the
        // right: 4 is 100 in three bits and reads as -4. Compound forms are cut in the same way,
        // so 6 * 3 = 18 gives 2 in four bits. The postfix forms yield the old value while the
        // stored one wraps, as in 3 to -4.
        int32_t value;
    } rows[] = {{"s.a = 3", 3},           {"s.a = 4", -4},         {"(s.a = 5), (int)s.a", -3},
                {"(s.b = 15), (int)s.b", 15},   {"(s.b = 16), (int)s.b", 0},  {"s.a = k", 2},
                {"(s.a = k + 1), (int)s.a", 3}, {"(s.a = -1), (int)s.b", 0},  {"(s.b = 9), (s.a = 1), (int)s.b", 9},
                {"(s.a = 3), s.a++", 3},   {"(s.a = 3), (int)s.a", 3},   {"(s.a = 3), (s.a++), (int)s.a", -4},
                {"(s.a = 3), ++s.a", -4},  {"(s.a = -4), s.a--", -4}, {"(s.a = -4), --s.a", 3},
                {"(s.b = 15), (s.b++), (int)s.b", 0}, {"(s.b = 0), s.b--", 0}, {"(s.b = 0), --s.b", 15},
                {"(s.a = 1), (s.a += k), (int)s.a", 3}, {"(s.a = 1), s.a += 3", -4},
                {"(s.b = 3), s.b <<= k", 12}, {"(s.b = 12), s.b >>= k", 3}, {"(s.b = 6), s.b |= 9", 15},
                {"(s.b = 6), s.b *= 3", 2}, {"(s.b = 7), s.b /= k", 3}, {"(s.a = -3), s.a %= k", -1},
                {"(s.c = 7), (s.a = 2), (s.b = 5), (int)s.c", 7}, {"i = s.a = 2", 2}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
}

TEST_F(AssignmentRun, BoolFloatingAndPointerTargets) {
    Declare("struct T { int w[3]; }; T arr[4]; int ints[4] = {10, 20, 30, 40};");
    Local("bool b", false);
    Local("bool t", true);
    Local("double d", 1.5);
    Local("double e", -0.25);
    Local("float f", 2.0f);
    Local("int* p", 0);
    Local("T* q", 0);
    Local("char* c", 0);
    Local("int k", 2);
    const struct {
        const char* text;
        // A store to a bool turns any nonzero value into 1 instead of keeping its low bits. With t
        // true, t + 1 and t << 1 are both 2 and are stored as 1, while t >> 1 is 0.
        int32_t value;
    } boolRows[] = {{"(b += 1), b", 1}, {"(t += 1), t", 1}, {"(t -= 1), t", 0},
                    {"(t <<= 1), t", 1}, {"(t >>= 1), t", 0}, {"(b = k > 1), b", 1},
                    {"(b = k), b", 1}, {"(b |= t), b", 1}, {"(t &= b), t", 0}, {"(b++), b", 1}};
    for (const auto& row : boolRows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
    const struct {
        const char* text;
        // The operands are sums of small powers of two, so the results are exact and can be
        // compared for equality, as in 1.5 / -0.25 = -6.
        double value;
    } floatRows[] = {{"d = e", -0.25}, {"(d = e), d", -0.25}, {"d += e", 1.25}, {"(d -= e), d", 1.75},
                     {"d *= e", -0.375}, {"(d /= e), d", -6.0}, {"d++", 1.5}, {"(d++), d", 2.5},
                     {"++d", 2.5}, {"d--", 1.5}, {"(--d), d", 0.5}, {"d = 3.0", 3.0},
                     {"(d = 3.0), d", 3.0}, {"(f *= 2.0f), f", 4.0}, {"f = 0.5f", 0.5},
                     {"(f = d), f", 1.5}, {"(d = f) + 1.0", 3.0}, {"(f++), f", 3.0}, {"d = e = 4.0", 4.0}};
    for (const auto& row : floatRows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Double(), row.value) << row.text;
    }
    const struct {
        const char* text;
        // Steps are scaled by the size of the target: q++ moves 12 bytes, the three ints of T, and
        // c += 4 moves four bytes and so reaches ints[1]. Each row sets its pointer first, because
        // no earlier row's value is kept.
        int32_t value;
    } pointerRows[] = {{"(p = ints), *p", 10}, {"(p = ints), (p++), *p", 20}, {"(p = ints), *p++", 10},
                       {"(p = ints), *++p", 20}, {"(p = ints + 3), (p -= 2), *p", 20},
                       {"(p = ints), (p += k), *p", 30}, {"(p = ints + 2), *--p", 20},
                       {"(q = arr), (q += 3), q - arr", 3}, {"(q = arr), (q++), (char*)q - (char*)arr", 12},
                       {"(c = (char*)ints), (c += 4), *(int*)c", 20}, {"(c = (char*)ints), (c++), c - (char*)ints", 1},
                       {"(p = ints), (*p = 7), ints[0]", 7}, {"(p = ints + 1), (*p += 5), ints[1]", 25}};
    for (const auto& row : pointerRows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
}

}  // namespace
