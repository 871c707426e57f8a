// Casts and inserted conversions run on the emulator: between every integer
// type, bool, float and double, bit fields and class pointers.
#include <cmath>

#include "operator_table.h"

namespace {

// A float rounded to its precision (the test's own x87 arithmetic may keep more).
double AsFloat(double v) {
    // The volatile object forces a real store into 32 bits, so extra precision held in a register
    // is lost here.
    volatile float f = float(v);
    return f;
}

using codegentest::RunOutcome;
using optable::IntegerTable;
using optable::IntegerType;
using Strings = std::vector<std::string>;

class ConversionTable : public IntegerTable {};
class ConversionRun : public codegentest::CodegenTest {};

TEST_P(ConversionTable, BetweenIntegerTypesBoolAndFloating) {
    const IntegerType& from = GetParam();
    for (int64_t v : optable::EdgeValues) {
        int64_t x = from.Narrow(v);
        SetOperands(x, 0);
        // The same value is offered as a plain variable, a computed result, a class member and a
        // literal, since each reaches the conversion from a different place.
        const std::string forms[] = {"x", "(x|z)", "m.a", optable::Literal(from, x)};
        for (const std::string& operand : forms) {
            for (const IntegerType& to : optable::IntegerTypes) {
                std::string text = std::string("(") + to.name + ")" + operand;
                RunOutcome r = Run(text);
                ASSERT_TRUE(r.ran) << from.name << " " << text;
                // The result is compared as a signed 32-bit word, so 4294967295 converted to
                // unsigned is expected as -1.
                EXPECT_EQ(r.Int(), int32_t(to.Narrow(x))) << from.name << " " << text << " " << x;
            }
            // The whole value is tested and not its low byte: 256 has to give 1.
            EXPECT_EQ(Run("(bool)" + operand).Int(), int32_t(x != 0)) << from.name << " " << operand;
            EXPECT_EQ(Run("(double)" + operand).Double(), double(x)) << from.name << " " << operand;
            EXPECT_EQ(Run("(float)" + operand).Double(), AsFloat(double(x))) << from.name << " " << operand;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ConversionTable, ::testing::ValuesIn(optable::IntegerTypes),
                         optable::TypeName);

TEST_F(ConversionRun, ShortInARegisterIsSignExtendedBeforeLoadingOntoTheX87Stack) {
    // OR with j, which is 0, yields a computed value with 0x1234 above the low half. A conversion
    // that forgot to narrow first would carry those bits into the result.
    Local("int i", int32_t(0x1234FFFE));
    Local("int j", 0);
    Local("unsigned short w", uint16_t(0xFFFE));
    // The low half 0xFFFE is -2 as a short and 65534 as an unsigned short; the low byte 0xFE is
    // likewise -2 or 254.
    EXPECT_EQ(Run("(double)(short)(i|j)").Double(), -2.0);
    EXPECT_EQ(Run("(double)(unsigned short)(i|j)").Double(), 65534.0);
    EXPECT_EQ(Run("(double)(char)(i|j)").Double(), -2.0);
    EXPECT_EQ(Run("(double)(unsigned char)(i|j)").Double(), 254.0);
    EXPECT_EQ(Run("(float)(short)(i|j)").Double(), -2.0);
    EXPECT_EQ(Run("(double)(w|(unsigned short)j)").Double(), 65534.0);
    EXPECT_EQ(Run("(double)(unsigned)(i|j)").Double(), double(0x1234FFFEu));
    // x87 integer loads are signed, so the all-ones word loaded as 32 bits would give -1 instead
    // of 4294967295.
    EXPECT_EQ(Run("(double)(unsigned)-1").Double(), 4294967295.0);
}

TEST_F(ConversionRun, FloatingToIntegerTruncatesTowardZero) {
    SymbolRecord& d = Local("double d", 0.0);
    const struct {
        double value;
        const char* type;
        int32_t expected;
    } rows[] = {{-1.5, "int", -1},        {1.5, "int", 1},          {-0.0, "int", 0},
                {2147483647.0, "int", 2147483647}, {-2147483648.0, "int", int32_t(0x80000000)},
                {4294967295.0, "unsigned", -1}, {3000000000.5, "unsigned", int32_t(3000000000u)},
                {-128.9, "char", -128}, {255.9, "unsigned char", 255}, {-32768.5, "short", -32768},
                {65535.5, "unsigned short", 65535}, {4.9e-324, "int", 0}, {0.999, "bool", 1},
                {-0.0, "bool", 0}, {NAN, "bool", 1}, {INFINITY, "bool", 1}, {4.9e-324, "bool", 1}};
    for (const auto& row : rows) {
        SetValue(d, row.value);
        std::string text = std::string("(") + row.type + ")d";
        RunOutcome r = Run(text);
        ASSERT_TRUE(r.ran) << text << " " << row.value;
        EXPECT_EQ(r.Int(), row.expected) << text << " " << row.value;
        // The double negation repeats the row with a computed operand in place of the variable.
        EXPECT_EQ(Run(std::string("(") + row.type + ")-(-d)").Int(), row.expected) << row.value;
    }
    SetValue(d, 1.0 / 3.0);
    // A third has no exact float, so the cast must drop the extra bits even though the result is
    // read back as a double.
    EXPECT_EQ(Run("(float)d").Double(), AsFloat(1.0 / 3.0));
    EXPECT_EQ(Run("(double)(float)d").Double(), AsFloat(1.0 / 3.0));
    // The control word is restored: a later conversion of the same value rounds as before.
    EXPECT_EQ(Run("(int)(d * 3.0) + (int)-(d * 6.0)").Int(), 1 - 2);
}

TEST_F(ConversionRun, BitFieldsConvertWithTheirSign) {
    Declare("struct S { int a : 3; unsigned b : 4; };");
    // a takes the low three bits and b the next four. All seven are set, so only the declared sign
    // tells -1 from the largest value.
    Local("S s", int32_t(0x7 | (0xF << 3)));  // a = -1, b = 15
    EXPECT_EQ(Run("(int)s.a").Int(), -1);
    EXPECT_EQ(Run("(int)s.b").Int(), 15);
    EXPECT_EQ(Run("(double)s.a").Double(), -1.0);
    EXPECT_EQ(Run("(double)s.b").Double(), 15.0);
    EXPECT_EQ(Run("(char)s.b").Int(), 15);
    EXPECT_EQ(Run("(bool)s.a").Int(), 1);
    // The field is widened by its sign before it is narrowed: -1 becomes 255, whereas the raw
    // three bits would give 7.
    EXPECT_EQ(Run("(unsigned char)s.a").Int(), 255);
}

class ClassPointers : public codegentest::CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        // B1 lies at 4 in D, B2 at 4 in B1: a D* becomes a B2* by adding 8.
        Declare("struct X { int x; }; struct B2 { int b2; }; struct B1 : X, B2 { int b1; };"
                "struct D : X, B1 { int d; }; D obj;");
        pd_ = &Local("D* pd", 0);
        Local("D* none", 0);
        Local("int k", 0);
        // The value of this run is not used; obj's address is asked for only after it.
        RunTree(Parse("k"));
        SetValue(*pd_, AddressOf(Global("obj")));
    }
    SymbolRecord* pd_ = nullptr;
};

TEST_F(ClassPointers, UpAndDownAcrossMultipleInheritanceKeepNull) {
    const struct {
        const char* text;
        // INT32_MIN only marks the null rows for the reader of the table; the check below turns it
        // into an expected 0.
        int32_t offset;  // from &obj; INT32_MIN for a null result
    } rows[] = {{"(char*)(B1*)pd - (char*)pd", 4}, {"(char*)(B2*)(B1*)pd - (char*)pd", 8},
                {"(char*)(D*)(B1*)pd - (char*)pd", 0}, {"(char*)(D*)(B2*)(B1*)pd - (char*)pd", 0},
                {"(int)(B2*)(B1*)none", INT32_MIN}, {"(int)(D*)(B1*)none", INT32_MIN},
                {"(int)(B1*)(D*)0", INT32_MIN}, {"(int)(D*)(B2*)(B1*)none", INT32_MIN}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.offset == INT32_MIN ? 0 : row.offset) << row.text;
    }
}

TEST_F(ClassPointers, ChainedAdjustmentsShareOneNullTest) {
    RunOutcome r = Run("(B2*)(B1*)pd");
    ASSERT_TRUE(r.ran);
    // Counts the disassembled lines that begin with JZ, the branch around the adjustment for a
    // null pointer.
    size_t tests = std::count_if(r.code.begin(), r.code.end(),
                                 [](const std::string& line) { return line.rfind("JZ", 0) == 0; });
    EXPECT_EQ(tests, 1u);
    // The steps of 4 and 4 are folded into one addition, which is what lets a single null test
    // cover both.
    EXPECT_NE(std::find(r.code.begin(), r.code.end(), "ADD EAX,0x8"), r.code.end());
    EXPECT_EQ(r.run.eax, AddressOf(Global("obj")) + 8);
}

TEST_F(ClassPointers, NoAdjustmentMergesAcrossTheJoinOfAConditional) {
    // The inner adjustment runs on one path only: the outer one must stay separate.
    for (int32_t k : {0, 1}) {
        SetValue(Global("k"), k);
        // With k at 1 the chosen arm adds 4 and the outer cast 4 more. With k at 0 the arm goes
        // +4, -4, +4 before the outer 4. Folding the outer step into the last arm's addition would
        // leave the other arm at 4.
        RunOutcome r = Run("(char*)(B2*)(k ? (B1*)pd : (B1*)(D*)(B1*)pd) - (char*)pd");
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.Int(), 8) << k;
        EXPECT_EQ(Run("(int)(B2*)(k ? (B1*)none : (B1*)none)").Int(), 0) << k;
        // Even when both arms end in the same adjustment, the outer step has to apply to whichever
        // one ran.
        EXPECT_EQ(Run("(char*)(B2*)(k ? (B1*)pd : (B1*)pd) - (char*)pd").Int(), 8) << k;
    }
}

}  // namespace
