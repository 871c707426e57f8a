// Operator applications over hand-built operands: operand types, the type of the
// result and either its folded value or the node built, for the fundamental
// kind pairings (no integral promotion), plus the errors of refused operands.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>

#include "core/operator_codes.h"
#include "expressions/expression_builders.h"
#include "parser/expressions/operator_application.h"

namespace {

using namespace expr;

// Applies operators to operands built by hand, without a parser, and compares what comes back. The
// two big tables send their rows through RunTable and Run, which reduce an outcome to two strings:
// the result type or error code, and a short description of the value or node. The tests after
// them call ApplyOperator directly, because they look at things the strings leave out, such as
// child nodes, the lvalue flag and fields of the error record. Operands are built by the helpers
// of the expr namespace.
struct Row {
    const char* what;
    ExprNode left;  // kind 0: prefix operator
    uint32_t code;
    ExprNode right;
    const char* type;    // expected result type, or the expected error code
    std::string result;  // Describe() of the result
};

// Stands in the left column of a prefix row: a default node has kind NodeEmpty, which Run turns
// into a null left operand.
ExprNode None() { return ExprNode(); }

// Refusals come back in the same two strings as successes: the type becomes "error N" and the
// description stays empty, so one row format covers both.
std::string Run(const Row& row, std::string& typeOut) {
    ExprNode result;
    ErrorRecord error;
    const ExprNode* left = row.left.kind == NodeEmpty ? nullptr : &row.left;
    // The error record does more than receive the code: the enumeration test at the end of the
    // file shows that operand checks are skipped without one. Table rows therefore run with the
    // checks on.
    if (!ApplyOperator(left, row.code, nullptr, &row.right, nullptr, result, &error, nullptr)) {
        typeOut = "error " + std::to_string(error.code);
        return "";
    }
    typeOut = TypeText(result.type);
    return Describe(result);
}

void RunTable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        std::string type;
        std::string result = Run(row, type);
        // Printed before the comparison, so the log holds the whole table, passing rows included.
        // The expectations below do not stop the loop either.
        std::printf("%-34s | %-16s | %s\n", row.what, type.c_str(), result.c_str());
        EXPECT_EQ(type, row.type) << row.what;
        EXPECT_EQ(result, row.result) << row.what;
    }
}

// With no integral promotion, a result wraps in the kind the operands balance to. 200 + 100 in
// unsigned char is 300 - 256 = 44, and 100 * 2 in char is 200 - 256 = -56, while 100 as char plus
// 100 as int is balanced to int and stays 200. Signed against unsigned of the same size goes to
// unsigned, so -1 < 1u compares 4294967295 with 1 and is false; the char pair does the same with
// 255. A bool result is brought back to true or false: true + true is 2, hence true.
TEST(OperatorTable, FoldedConstantsByKindPairing) {
    // Shift counts are converted to unsigned char and, for int, taken modulo 32: 33 shifts by 1,
    // 32 by 0, and -1 becomes 255, which shifts by 31. A narrow left operand keeps its kind, so 1
    // << 8 in char loses its only bit. Division by zero is error 108 for integers but gives an
    // infinity for floating operands. INT_MIN / -1 must wrap to INT_MIN, and its remainder must be
    // 0; evaluated directly in C++, both are undefined and can trap.
    RunTable({
        {"(uchar)200 + (uchar)100", Constant(KindUnsignedChar, 200), OpAdd,
         Constant(KindUnsignedChar, 100), "unsigned char", "= 44"},
        {"(char)100 * (char)2", Constant(KindChar, 100), OpMul, Constant(KindChar, 2), "char", "= -56"},
        {"(char)100 + 100 (int wins)", Constant(KindChar, 100), OpAdd, Int(100), "int", "= 200"},
        {"(short)-1 + (uchar)255", Constant(KindShort, -1), OpAdd, Constant(KindUnsignedChar, 255),
         "short", "= 254"},
        {"-1 < 1u (unsigned wins)", Int(-1), OpLess, Constant(KindUnsignedInt, 1), "bool", "= false"},
        {"1u > -1", Constant(KindUnsignedInt, 1), OpGreater, Int(-1), "bool", "= false"},
        {"(char)-1 < (uchar)1", Constant(KindChar, -1), OpLess, Constant(KindUnsignedChar, 1), "bool",
         "= false"},
        {"-1 / 2u", Int(-1), OpDiv, Constant(KindUnsignedInt, 2), "unsigned", "= 2147483647"},
        {"-7 / 2", Int(-7), OpDiv, Int(2), "int", "= -3"},
        {"-7 % 2", Int(-7), OpMod, Int(2), "int", "= -1"},
        {"INT_MIN / -1", Int(INT_MIN), OpDiv, Int(-1), "int", "= -2147483648"},
        {"INT_MIN % -1", Int(INT_MIN), OpMod, Int(-1), "int", "= 0"},
        {"(char)-128 / (char)-1", Constant(KindChar, -128), OpDiv, Constant(KindChar, -1), "char",
         "= -128"},
        {"7u / 0u", Constant(KindUnsignedInt, 7), OpDiv, Constant(KindUnsignedInt, 0), "error 108", ""},
        {"7 % 0", Int(7), OpMod, Int(0), "error 108", ""},
        {"1.0 / 0.0", Dbl(1.0), OpDiv, Dbl(0.0), "double", "= inf"},
        {"-1.0 / 0.0", Dbl(-1.0), OpDiv, Dbl(0.0), "double", "= -inf"},
        {"1.5f + 2 (float wins)", Constant(KindFloat, 0, 1.5), OpAdd, Int(2), "float", "= 3.5"},
        {"1.5f * 2.0 (double wins)", Constant(KindFloat, 0, 1.5), OpMul, Dbl(2.0), "double", "= 3"},
        {"3 / 2.0", Int(3), OpDiv, Dbl(2.0), "double", "= 1.5"},
        {"INT_MAX + 1", Int(INT_MAX), OpAdd, Int(1), "int", "= -2147483648"},
        {"INT_MIN * -1", Int(INT_MIN), OpMul, Int(-1), "int", "= -2147483648"},
        {"(char)-128 >> 1", Constant(KindChar, -128), OpShr, Int(1), "char", "= -64"},
        {"(uchar)128 >> 1", Constant(KindUnsignedChar, 128), OpShr, Int(1), "unsigned char", "= 64"},
        {"(char)1 << 8", Constant(KindChar, 1), OpShl, Int(8), "char", "= 0"},
        {"(short)-4 >> 20", Constant(KindShort, -4), OpShr, Int(20), "short", "= -1"},
        {"1 << 33 (count mod 32)", Int(1), OpShl, Int(33), "int", "= 2"},
        {"1 << 32", Int(1), OpShl, Int(32), "int", "= 1"},
        {"1 << -1 (count 255)", Int(1), OpShl, Int(-1), "int", "= -2147483648"},
        {"-1 >> 31", Int(-1), OpShr, Int(31), "int", "= -1"},
        {"0x80000000u >> 31", Constant(KindUnsignedInt, 0x80000000u), OpShr, Int(31), "unsigned", "= 1"},
        {"true << 3", Constant(KindBool, 1), OpShl, Int(3), "bool", "= true"},
        {"true + true", Constant(KindBool, 1), OpAdd, Constant(KindBool, 1), "bool", "= true"},
        {"true - true", Constant(KindBool, 1), OpSub, Constant(KindBool, 1), "bool", "= false"},
        {"(uchar)0xF0 | (uchar)0x0F", Constant(KindUnsignedChar, 0xF0), OpBitOr,
         Constant(KindUnsignedChar, 0x0F), "unsigned char", "= 255"},
        {"(ushort)65535 ^ 1", Constant(KindUnsignedShort, 65535), OpBitXor, Int(1), "int", "= 65534"},
        {"1 || 0", Int(1), OpLogicalOr, Int(0), "bool", "= true"},
        {"1 && 0", Int(1), OpLogicalAnd, Int(0), "bool", "= false"},
        {"0.5 && 2", Dbl(0.5), OpLogicalAnd, Int(2), "bool", "= true"},
        {"3 == 3.0", Int(3), OpEqual, Dbl(3.0), "bool", "= true"},
        {"2 <= 2", Int(2), OpLessEqual, Int(2), "bool", "= true"},
        {"3 <= 2", Int(3), OpLessEqual, Int(2), "bool", "= false"},
        {"3 >= 3", Int(3), OpGreaterEqual, Int(3), "bool", "= true"},
        {"2 >= 3", Int(2), OpGreaterEqual, Int(3), "bool", "= false"},
        {"NaN == NaN", Dbl(NAN), OpEqual, Dbl(NAN), "bool", "= false"},
        {"NaN != NaN", Dbl(NAN), OpNotEqual, Dbl(NAN), "bool", "= true"},
        {"NaNf < 1.0f", Constant(KindFloat, 0, NAN), OpLess, Constant(KindFloat, 0, 1.0), "bool",
         "= false"},
        {"1.5 % 2", Dbl(1.5), OpMod, Int(2), "error 99", ""},
        {"1.5 & 1", Dbl(1.5), OpBitAnd, Int(1), "error 99", ""},
        {"1 << 1.5", Int(1), OpShl, Dbl(1.5), "error 99", ""},
        {"-(bool)true", None(), OpSub, Constant(KindBool, 1), "bool", "= true"},
        {"~(bool)false", None(), OpBitNot, Constant(KindBool, 0), "bool", "= true"},
        {"~(bool)true", None(), OpBitNot, Constant(KindBool, 1), "bool", "= false"},
        {"-INT_MIN", None(), OpSub, Int(INT_MIN), "int", "= -2147483648"},
        {"-(uchar)1", None(), OpSub, Constant(KindUnsignedChar, 1), "unsigned char", "= 255"},
        {"~(char)0", None(), OpBitNot, Constant(KindChar, 0), "char", "= -1"},
        {"!0.0", None(), OpNot, Dbl(0.0), "bool", "= true"},
        {"-2.5", None(), OpSub, Dbl(2.5), "double", "= -2.5"},
        {"~1.0", None(), OpBitNot, Dbl(1.0), "error 99", ""},
    });
}

// A described node shows just its operator code, so subtraction and negation both read "op 25",
// and 0 - x is expected as the latter. "named" means that the operand itself came back: adding or
// subtracting 0, multiplying by 1 and shifting by 0 build no node, whereas x % 1 still does.
// Multiplying an int by 4 becomes a left shift, and an unsigned division by 4 a right shift. The
// signed division stays, since the two round differently: -7 / 4 is -1, but -7 >> 2 is -2.
TEST(OperatorTable, RunTimeOperandsByKindPairing) {
    // Pointers compare with the same pointer type, with void* and with the constant 0; another
    // pointee type or a nonzero integer is error 99. Taking an address has its own refusals: 105
    // for something that is no lvalue and 167 for a bit field.
    RunTable({
        {"char + char", Var(KindChar), OpAdd, Var(KindChar), "char", "op 24"},
        {"uchar * uchar", Var(KindUnsignedChar), OpMul, Var(KindUnsignedChar), "unsigned char", "op 26"},
        {"char + short", Var(KindChar), OpAdd, Var(KindShort), "short", "op 24"},
        {"int + unsigned", Var(KindInt), OpAdd, Var(KindUnsignedInt), "unsigned", "op 24"},
        {"unsigned - int", Var(KindUnsignedInt), OpSub, Var(KindInt), "unsigned", "op 25"},
        {"long + unsigned long", Var(KindLong), OpAdd, Var(KindUnsignedLong), "unsigned long", "op 24"},
        {"int + double", Var(KindInt), OpAdd, Var(KindDouble), "double", "op 24"},
        {"float * int", Var(KindFloat), OpMul, Var(KindInt), "float", "op 26"},
        {"float / double", Var(KindFloat), OpDiv, Var(KindDouble), "double", "op 27"},
        {"bool & bool", Var(KindBool), OpBitAnd, Var(KindBool), "bool", "op 15"},
        {"short < unsigned short", Var(KindShort), OpLess, Var(KindUnsignedShort), "bool", "op 18"},
        {"char << int (count uchar)", Var(KindChar), OpShl, Var(KindInt), "char", "op 23"},
        {"x + 0", Var(KindInt), OpAdd, Int(0), "int", "named"},
        {"0 + x", Int(0), OpAdd, Var(KindInt), "int", "named"},
        {"x - 0", Var(KindInt), OpSub, Int(0), "int", "named"},
        {"0 - x (negation)", Int(0), OpSub, Var(KindInt), "int", "op 25"},
        {"x * 1", Var(KindInt), OpMul, Int(1), "int", "named"},
        {"x % 1", Var(KindInt), OpMod, Int(1), "int", "op 28"},
        {"4 * x (shift)", Int(4), OpMul, Var(KindInt), "int", "op 23"},
        {"int x / 4 (stays)", Var(KindInt), OpDiv, Int(4), "int", "op 27"},
        {"unsigned x / 4 (shift)", Var(KindUnsignedInt), OpDiv, Int(4), "unsigned", "op 22"},
        {"double x * 4.0 (stays)", Var(KindDouble), OpMul, Dbl(4.0), "double", "op 26"},
        {"x >> 0", Var(KindInt), OpShr, Int(0), "int", "named"},
        {"int* == 0", Variable(PointerTo(KindInt)), OpEqual, Int(0), "bool", "op 16"},
        {"int* == int*", Variable(PointerTo(KindInt)), OpEqual, Variable(PointerTo(KindInt)), "bool",
         "op 16"},
        {"int* < void*", Variable(PointerTo(KindInt)), OpLess, Variable(PointerTo(KindVoid)), "bool",
         "op 18"},
        {"int* == char*", Variable(PointerTo(KindInt)), OpEqual, Variable(PointerTo(KindChar)),
         "error 99", ""},
        {"int* < 5", Variable(PointerTo(KindInt)), OpLess, Int(5), "error 99", ""},
        {"5 < int*", Int(5), OpLess, Variable(PointerTo(KindInt)), "error 99", ""},
        {"int* * 2", Variable(PointerTo(KindInt)), OpMul, Int(2), "error 99", ""},
        {"int & int*", Var(KindInt), OpBitAnd, Variable(PointerTo(KindInt)), "error 99", ""},
        {"float % int", Var(KindFloat), OpMod, Var(KindInt), "error 99", ""},
        {"int ^ float", Var(KindInt), OpBitXor, Var(KindFloat), "error 99", ""},
        {"float >> int", Var(KindFloat), OpShr, Var(KindInt), "error 99", ""},
        {"void + int", Var(KindVoid), OpAdd, Var(KindInt), "error 99", ""},
        {"-bool (the bool itself)", None(), OpSub, Var(KindBool), "bool", "named"},
        {"~bool (logical not)", None(), OpBitNot, Var(KindBool), "bool", "op 34"},
        {"~char", None(), OpBitNot, Var(KindChar), "char", "op 35"},
        {"!int", None(), OpNot, Var(KindInt), "bool", "op 34"},
        {"-double", None(), OpSub, Var(KindDouble), "double", "op 25"},
        {"+short", None(), OpAdd, Var(KindShort), "short", "named"},
        {"-int*", None(), OpSub, Variable(PointerTo(KindInt)), "error 99", ""},
        {"&int", None(), OpBitAnd, Var(KindInt), "int *", "op 15"},
        {"&(non-lvalue)", None(), OpBitAnd, Variable(Type(KindInt), false), "error 105", ""},
        {"&bitfield", None(), OpBitAnd, Variable(BitField(KindInt, 3)), "error 167", ""},
    });
}

// The tables show only the outermost node. Here the children are inspected, to see which operand
// received a conversion and in which order the operands ended up.
TEST(OperatorTable, BalancingConvertsTheOtherOperand) {
    ExprNode i = Var(KindInt), d = Var(KindDouble), result;
    ASSERT_TRUE(ApplyOperator(&i, OpAdd, nullptr, &d, nullptr, result, nullptr, nullptr));
    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(Describe(result.children[0]), "op 36");  // the int, converted
    EXPECT_EQ(TypeText(result.children[0].type), "double");
    EXPECT_EQ(Describe(result.children[1]), "named");

    ExprNode x = Var(KindInt), four = Int(4);
    // The constant stands on the left, yet the shift needs the value first, so the operands change
    // places. The count is 2 because 4 is 2 to the power 2, and it has the unsigned char type that
    // shift counts use.
    ASSERT_TRUE(ApplyOperator(&four, OpMul, nullptr, &x, nullptr, result, nullptr, nullptr));
    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(Describe(result.children[0]), "named");  // [value, count]
    EXPECT_EQ(TypeText(result.children[1].type), "unsigned char");
    EXPECT_EQ(ValueText(result.children[1]), "2");
    EXPECT_EQ(result.lvalue, 0);

    ExprNode zero = Int(0);
    ASSERT_TRUE(ApplyOperator(&x, OpAdd, nullptr, &zero, nullptr, result, nullptr, nullptr));
    EXPECT_EQ(result.lvalue, 0);  // x + 0 is x, but not an lvalue
}

// The two forms must agree, or the value of an expression would depend on whether its operand
// happened to be a constant. Negating true gives -1, which is nonzero and so true again; that is
// why -b can simply be b.
TEST(OperatorTable, NegationOfBoolMatchesItsFoldedForm) {
    // At run time and folded, -b is b and ~b is !b, so both forms agree.
    for (uint8_t value : {0, 1}) {
        ExprNode constant = Constant(KindBool, value), folded, node;
        ExprNode variable = Var(KindBool);
        ASSERT_TRUE(ApplyOperator(nullptr, OpSub, nullptr, &constant, nullptr, folded, nullptr, nullptr));
        // Checked with both values, since a result stuck at true would pass with 1 alone.
        EXPECT_EQ(folded.value.u8, value);
        ASSERT_TRUE(ApplyOperator(nullptr, OpBitNot, nullptr, &constant, nullptr, folded, nullptr, nullptr));
        EXPECT_EQ(folded.value.u8, value ? 0 : 1);
        ASSERT_TRUE(ApplyOperator(nullptr, OpSub, nullptr, &variable, nullptr, node, nullptr, nullptr));
        EXPECT_EQ(node.valueClass, ValueNamed);
        ASSERT_TRUE(ApplyOperator(nullptr, OpBitNot, nullptr, &variable, nullptr, node, nullptr, nullptr));
        // For an operator node the value field holds the operator code. The complement of a bool
        // has to appear as a logical not: a bitwise one would turn 1 into a nonzero value, hence
        // true.
        EXPECT_EQ(node.value.u32, OpNot);
    }
    // false - b folds its constant side away into the same negation of a bool.
    ExprNode f = Constant(KindBool, 0), b = Var(KindBool), result;
    // Two rules apply in turn: 0 - b is reduced to -b, and -b on a bool is b itself, so no
    // operator node remains.
    ASSERT_TRUE(ApplyOperator(&f, OpSub, nullptr, &b, nullptr, result, nullptr, nullptr));
    EXPECT_EQ(result.valueClass, ValueNamed);
}

// For the conditional operator, the condition is passed as the left operand, the second operand as
// the right one, and the third in the parameter after it.
TEST(OperatorTable, CommaAndConditional) {
    ExprNode one = Int(1), two = Int(2), x = Var(KindChar), result;
    ErrorRecord error;
    ASSERT_TRUE(ApplyOperator(&one, OpComma, nullptr, &two, nullptr, result, &error, nullptr));
    EXPECT_EQ(Describe(result), "= 2");
    // The constant on the left does not make the comma disappear when the right side is a run-time
    // value. The node takes its type and its lvalue flag from the right operand.
    ASSERT_TRUE(ApplyOperator(&one, OpComma, nullptr, &x, nullptr, result, &error, nullptr));
    EXPECT_EQ(Describe(result), "op 1");
    EXPECT_EQ(TypeText(result.type), "char");
    EXPECT_EQ(result.lvalue, 1);

    // All constant: the chosen branch in the common type of both branches.
    ExprNode c = Int(0), d = Dbl(2.5);
    // The condition is 0, so the second branch, 2.5, is chosen. The type comes from both branches,
    // int and double, and not from the chosen one alone.
    ASSERT_TRUE(ApplyOperator(&c, OpConditional, nullptr, &one, &d, result, &error, nullptr));
    EXPECT_EQ(TypeText(result.type), "double");
    EXPECT_EQ(Describe(result), "= 2.5");

    ExprNode cond = Var(KindInt), p = Variable(PointerTo(KindChar)), zero = Int(0);
    // The constant 0 serves as a null pointer here and takes the type of the other branch. The int
    // condition must arrive as bool in the first child.
    ASSERT_TRUE(ApplyOperator(&cond, OpConditional, nullptr, &p, &zero, result, &error, nullptr));
    EXPECT_EQ(TypeText(result.type), "char *");
    ASSERT_EQ(result.children.size(), 3u);
    EXPECT_EQ(TypeText(result.children[0].type), "bool");
    EXPECT_EQ(result.lvalue, 0);
    ExprNode v = Var(KindVoid);
    // A void condition has no truth value to convert, so the operator is refused even though its
    // branches are the valid pair from above.
    EXPECT_FALSE(ApplyOperator(&v, OpConditional, nullptr, &p, &zero, result, &error, nullptr));
    EXPECT_EQ(error.code, 102u);
}

TEST(OperatorTable, NestedConstantExpressionsFoldAtEveryLevel) {
    // ((3 + 4) * (10 - 2)) / (char)3 ... built bottom-up as the parser would.
    auto apply = [](const ExprNode& l, uint32_t code, const ExprNode& r) {
        ExprNode out;
        ErrorRecord error;
        // A nonfatal expectation is needed because the lambda returns a value, and the ASSERT
        // macros work only in functions returning void. After a failure the caller goes on with
        // whatever is in the result node.
        EXPECT_TRUE(ApplyOperator(&l, code, nullptr, &r, nullptr, out, &error, nullptr));
        return out;
    };
    ExprNode sum = apply(Int(3), OpAdd, Int(4));
    ExprNode difference = apply(Int(10), OpSub, Int(2));
    ExprNode product = apply(sum, OpMul, difference);
    // 7 * 8 is 56, and 56 / 3 truncates to 18. The char divisor is balanced to int, so the small
    // kind does not narrow the quotient.
    ExprNode quotient = apply(product, OpDiv, Constant(KindChar, 3));
    EXPECT_EQ(Describe(quotient), "= 18");
    EXPECT_EQ(TypeText(quotient.type), "int");

    // (uchar)(250 + 10) < 5: the char arithmetic wraps before the comparison.
    ExprNode wrapped = apply(Constant(KindUnsignedChar, 250), OpAdd, Constant(KindUnsignedChar, 10));
    // 250 + 10 is 260, which wraps to 4, and 4 < 5 is true. With promotion to int the comparison
    // would be 260 < 5 and false, so this result tells the two behaviours apart.
    ExprNode less = apply(wrapped, OpLess, Constant(KindUnsignedChar, 5));
    EXPECT_EQ(Describe(less), "= true");

    // (1 << 4 | 3) == 19 && !(2 > 3) ? 1.5 : 0
    ExprNode bits = apply(apply(Int(1), OpShl, Int(4)), OpBitOr, Int(3));
    // 1 << 4 is 16, and 16 | 3 is 19, so the left side is true. 2 > 3 is false and its negation
    // true, so the conditional below takes its first branch.
    ExprNode test = apply(apply(bits, OpEqual, Int(19)), OpLogicalAnd,
                          [&] {
                              // The helper above passes a left operand, so the prefix operator
                              // needs its own call with a null one.
                              ExprNode n, g = apply(Int(2), OpGreater, Int(3));
                              EXPECT_TRUE(ApplyOperator(nullptr, OpNot, nullptr, &g, nullptr, n, nullptr, nullptr));
                              return n;
                          }());
    ExprNode half = Dbl(1.5), zero = Int(0), chosen;
    ASSERT_TRUE(ApplyOperator(&test, OpConditional, nullptr, &half, &zero, chosen, nullptr, nullptr));
    EXPECT_EQ(Describe(chosen), "= 1.5");

    // A division by zero deep inside still fails with 108.
    ExprNode zeroDivisor = apply(Int(5), OpSub, Int(5)), out;
    ErrorRecord error;
    // The divisor 5 - 5 was already folded to the constant 0, so 7 % 0 is refused just as if the
    // zero had been written out.
    EXPECT_FALSE(ApplyOperator(&sum, OpMod, nullptr, &zeroDivisor, nullptr, out, &error, nullptr));
    EXPECT_EQ(error.code, 108u);

    // 0 && x with a run-time x is not folded.
    ExprNode x = Var(KindInt), andNode;
    ASSERT_TRUE(ApplyOperator(&zero, OpLogicalAnd, nullptr, &x, nullptr, andNode, &error, nullptr));
    EXPECT_EQ(Describe(andNode), "op 12");
}

// The nodes here refer to symbol records by raw pointer, so the records are locals declared before
// them and outlive their use. The first part also expects the error to point at that very record,
// not at a copy.
TEST(OperatorTable, PreliminaryChecksOfOperands) {
    SymbolRecord tmpl;
    tmpl.kind = SymClassTemplate;
    tmpl.name = "Vec";
    ExprNode templateName;
    templateName.kind = NodeExpression;
    templateName.type.category = CategoryTemplateName;
    templateName.type.base.record = &tmpl;
    ExprNode one = Int(1), result;
    ErrorRecord error;
    // Both positions are tried, because a template name without arguments must be refused on
    // whichever side it stands.
    for (bool templateOnLeft : {true, false}) {
        const ExprNode& l = templateOnLeft ? templateName : one;
        const ExprNode& r = templateOnLeft ? one : templateName;
        EXPECT_FALSE(ApplyOperator(&l, OpAdd, nullptr, &r, nullptr, result, &error, nullptr));
        EXPECT_EQ(error.code, 6u);
        EXPECT_EQ(error.secondText, "Vec");
        EXPECT_EQ(error.relatedSymbol, &tmpl);
    }

    SymbolRecord cls;
    cls.kind = SymClass;
    ExprNode member = Var(KindInt);
    // This marks the variable as a member of cls named without an object. Adding to it is error
    // 120, but taking its address is allowed, since a pointer to member needs no object.
    member.type.modifiers.emplace_back(ModClassMember);
    member.type.modifiers[0].argument.record = &cls;
    EXPECT_FALSE(ApplyOperator(&member, OpAdd, nullptr, &one, nullptr, result, &error, nullptr));
    EXPECT_EQ(error.code, 120u);
    EXPECT_TRUE(ApplyOperator(nullptr, OpBitAnd, nullptr, &member, nullptr, result, &error, nullptr));
    EXPECT_EQ(TypeText(result.type).find('*') != std::string::npos, true);

    // "." needs a class object on its left.
    ExprNode x = Var(KindInt);
    // The right operand is a genuine class member, so error 94 can only come from the int on the
    // left.
    EXPECT_FALSE(ApplyOperator(&x, OpDot, nullptr, &member, nullptr, result, &error, nullptr));
    EXPECT_EQ(error.code, 94u);
}

TEST(OperatorTable, EnumerationOperandsBecomeInt) {
    SymbolRecord color;
    color.kind = SymEnum;
    ExprNode e = Variable(MakeRecordType(&color)), one = Int(1), result;
    ErrorRecord error;
    // With an error record the enumeration operand is turned into int before the operator is
    // chosen. The call below differs only in passing null for that record, and it is refused.
    ASSERT_TRUE(ApplyOperator(&e, OpAdd, nullptr, &one, nullptr, result, &error, nullptr));
    EXPECT_EQ(TypeText(result.type), "int");
    // Without an error record the checks do not run and the enum stays; "+" refuses it.
    EXPECT_FALSE(ApplyOperator(&e, OpAdd, nullptr, &one, nullptr, result, nullptr, nullptr));
}

}  // namespace
