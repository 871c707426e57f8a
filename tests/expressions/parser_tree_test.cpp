// Parse trees of whole expressions: every precedence level and its grouping,
// prefix operators, casts, sizeof, parentheses, and where an expression ends.
#include <gtest/gtest.h>

#include "expressions/parser_fixture.h"

namespace {

struct TreeCase {
    const char* source;
    const char* tree;
};

// The casts in the trees are the conversions the operators insert: shift
// counts to unsigned char, logical operands to bool, relation results to int.
TEST_F(ExpressionTest, PrecedenceAndGrouping) {
    // A relation yields bool, so in a <= b > c the inner result is cast to int before it is
    // compared with c. The middle of a conditional may hold a comma expression, while a comma
    // after its last operand takes the whole conditional as its left side. sizeof takes only the a
    // of sizeof a + b and folds to an unsigned 4, which pulls b to unsigned.
    const TreeCase cases[] = {
        {"a - b - c", "((a - b) - c)"},
        {"a / b % c * d", "(((a / b) % c) * d)"},
        {"a + b * c", "(a + (b * c))"},
        {"a * b + c", "((a * b) + c)"},
        {"a << b + c", "(a << (unsigned char)(b + c))"},
        {"a >> b << c", "((a >> (unsigned char)b) << (unsigned char)c)"},
        {"a < b << c", "(a < (b << (unsigned char)c))"},
        {"a <= b > c", "((int)(a <= b) > c)"},
        {"a == b < c", "(a == (int)(b < c))"},
        {"a != b == c", "((int)(a != b) == c)"},
        {"a & b == c", "(a & (int)(b == c))"},
        {"a ^ b & c", "(a ^ (b & c))"},
        {"a | b ^ c", "(a | (b ^ c))"},
        {"a && b | c", "((bool)a && (bool)(b | c))"},
        {"a || b && c", "((bool)a || ((bool)b && (bool)c))"},
        {"a || b || c", "(((bool)a || (bool)b) || (bool)c)"},
        {"a ? b : c ? d : e", "((bool)a ? b : ((bool)c ? d : e))"},
        {"a || b ? c , d : e", "(((bool)a || (bool)b) ? (c , d) : e)"},
        {"a ? b : c , d", "(((bool)a ? b : c) , d)"},
        {"a , b , c", "((a , b) , c)"},
        {"-a * b", "((- a) * b)"},
        {"- - a", "(- (- a))"},
        {"!a && ~b", "((! (bool)a) && (bool)(~ b))"},
        {"+a - b", "(a - b)"},  // unary plus is the operand itself,
        {"(a + b) * c", "((a + b) * c)"},
        {"a * (b , c)", "(a * (b , c))"},
        {"(char)a + ch", "((char)a + ch)"},
        {"(double)a * b", "((double)a * (double)b)"},
        {"sizeof a + b", "(4 + (unsigned)b)"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(Parse(c.source), ParseParsed) << error.code;
        EXPECT_EQ(Tree(result), c.tree);
        // Nothing may be left over: a parse that stopped early could still have printed a
        // plausible tree.
        EXPECT_EQ(NextText(), "<end>");
    }
}

TEST_F(ExpressionTest, ConstantsFoldAsTheyAreParsed) {
    // Grouping shows in the numbers: 10 - 4 - 3 is 6 - 3 = 3, where grouping from the right would
    // give 9, and 2 << 1 + 1 is 2 << 2 = 8. The quotient of -7 / 2 is cut toward zero, ~0u has all
    // 32 bits set, and sizeof 'a' is 1 because a character literal has type char.
    const TreeCase cases[] = {
        {"1 + 2 * 3", "7"},          {"10 - 4 - 3", "3"},        {"2 << 1 + 1", "8"},
        {"(1 + 2) * 3", "9"},        {"1 ? 2 : 3", "2"},         {"0 || 2 && 3", "true"},
        {"-7 / 2", "-3"},            {"~0u", "4294967295"},      {"sizeof(int) * 2", "8"},
        {"sizeof(double)", "8"},     {"sizeof 'a'", "1"},        {"'a' + 1", "98"},
        {"1.5 * 2", "3"},            {"(int)2.75", "2"},         {"!0", "true"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(Parse(c.source), ParseParsed) << error.code;
        // Tree prints an operator node with its operator or cast, so a bare value here means that
        // the operation was folded into one constant.
        EXPECT_EQ(Tree(result), c.tree);
    }
}

TEST_F(ExpressionTest, CommaAndGreaterEndTheExpressionWhenNotAllowed) {
    ASSERT_EQ(Parse("a + b , c", &GlobalSpace, 0, 1), ParseParsed);
    EXPECT_EQ(Tree(result), "(a + b)");
    EXPECT_EQ(NextText(), ",");

    // With allowGreater 0 the > is left for the caller, as a template argument list needs it to be
    // its closing bracket.
    ASSERT_EQ(Parse("a > b", &GlobalSpace, 1, 0), ParseParsed);
    EXPECT_EQ(Tree(result), "a");
    EXPECT_EQ(NextText(), ">");

    // inside parentheses both are allowed again
    ASSERT_EQ(Parse("(a > b , c) > d", &GlobalSpace, 0, 0), ParseParsed);
    // The closing parenthesis brings the outer settings back, so the > before d ends the
    // expression and stays unread.
    EXPECT_EQ(Tree(result), "((a > b) , c)");
    EXPECT_EQ(NextText(), ">");
}

TEST_F(ExpressionTest, TokensThatAreNoOperatorEndTheExpressionUnread) {
    ASSERT_EQ(Parse("a + b ; c"), ParseParsed);
    EXPECT_EQ(Tree(result), "(a + b)");
    EXPECT_EQ(NextText(), ";");
    // A ) that no ( of this expression opened belongs to the caller, so it ends the expression
    // without an error.
    ASSERT_EQ(Parse("a ) b"), ParseParsed);
    EXPECT_EQ(NextText(), ")");
}

// The last tokens of the input: what follows the operand is only looked at,
// even when the look runs out of input before it could decide.
TEST_F(ExpressionTest, TokensAfterTheOperandAtTheEndOfInputAreGivenBack) {
    const struct {
        const char* source;
        const char* tree;
        const char* next;
    } cases[] = {
        {"a int", "a", "int"},     {"a const", "a", "const"}, {"1 + 2 char", "3", "char"},
        {"a (", "a", "("},         {"a ::", "a", "::"},       {"a int ;", "a", "int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(Parse(c.source), ParseParsed) << error.code;
        EXPECT_EQ(Tree(result), c.tree);
        // The consumed list must end with the operand's own last token, showing that the tokens
        // looked at after it were not kept. That token is a in the rows starting with a, and 2 in
        // the row 1 + 2 char.
        EXPECT_EQ(Texts(consumed).back(), c.source[0] == 'a' ? "a" : "2");
        EXPECT_EQ(NextText(), c.next);
    }
}

TEST_F(ExpressionTest, DeepParenthesesKeepTheirTree) {
    // A ( may open a cast or a group, which takes lookahead to decide. If each level parsed its
    // inside twice, 30 levels would mean 2^30, about a billion, parses of a + 1. The parentheses
    // themselves leave no node in the tree.
    std::string source(30, '(');
    source += "a + 1";
    source += std::string(30, ')');
    source += " * b";
    ASSERT_EQ(Parse(source), ParseParsed) << error.code;
    EXPECT_EQ(Tree(result), "((a + 1) * b)");
    EXPECT_EQ(NextText(), "<end>");
}

TEST_F(ExpressionTest, PrimaryOperandsHaveTheirTypes) {
    // Adjacent string literals join into one: "ab" "cd" has four characters and a terminating
    // zero, hence the array of 5. In these rows only the variables are lvalues.
    struct Case {
        const char* source;
        const char* type;
        const char* tree;
        uint8_t lvalue;
    } cases[] = {
        {"a", "int", "a", 1},
        {"dd", "double", "dd", 1},
        {"'a'", "char", "97", 0},
        {"true", "bool", "true", 0},
        {"\"ab\" \"cd\"", "char const [5]", "\"abcd\"", 0},
        {"1.5f", "float", "1.5", 0},
        {"10lu", "unsigned long", "10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(Parse(c.source), ParseParsed) << error.code;
        EXPECT_EQ(expr::TypeText(result.type), c.type);
        EXPECT_EQ(Tree(result), c.tree);
        EXPECT_EQ(result.lvalue, c.lvalue);
    }
}

TEST_F(ExpressionTest, EnumeratorsAndThis) {
    SymbolRecord& color = trees::Add(GlobalSpace, SymEnum, "Color");
    EnumeratorEntry green;
    green.name = "Green";
    green.value = 2;
    green.owningEnum = &color;
    // The enumerator is entered in the scope around the enum, where a plain Green is looked up.
    // Its owningEnum link is what lets the constant have the type Color instead of int.
    GlobalSpace.enumerators.push_back(green);
    ASSERT_EQ(Parse("Green"), ParseParsed) << error.code;
    EXPECT_EQ(result.valueClass, ValueConstant);
    EXPECT_EQ(result.type.base.record, &color);
    EXPECT_EQ(result.value.i32, 2);

    SymbolRecord& cls = trees::AddClass(GlobalSpace, "C");
    // The const bit of the member function is what makes this a pointer to const C in the checks
    // below.
    SymbolRecord& method = trees::AddFunction(cls, "f", AccessPublic, CallCdecl | ConstMemberFunctionBit);
    SymbolRecord& body = trees::AddBlock(method);
    ASSERT_EQ(Parse("this", &body), ParseParsed) << error.code;
    EXPECT_EQ(expr::TypeText(result.type), "C const *");
    // The node is a named value without a symbol, which Tree prints as this.
    EXPECT_EQ(Tree(result), "this");

    SymbolRecord& helper = trees::AddFunction(cls, "g");
    // A static member function has no object, so this is refused there with the same code as in
    // the global space.
    helper.flags |= FlagStatic;
    EXPECT_GT(Parse("this", &trees::AddBlock(helper)), 0);
    EXPECT_EQ(error.code, 123u);
    EXPECT_GT(Parse("this"), 0);
    EXPECT_EQ(error.code, 123u);
}

// A name qualified by a base of the enclosing class is read from that base,
// inside a member function as outside the class.
TEST_F(ExpressionTest, NamesQualifiedByABaseOfTheEnclosingClass) {
    SymbolRecord& base = trees::AddClass(GlobalSpace, "B");
    trees::AddVariable(base, "s").flags |= FlagStatic;
    trees::AddVariable(base, "x");
    trees::AddFunction(base, "g");
    // A function named like its class stands for the constructor, which B::B below may not name as
    // an operand.
    trees::AddFunction(base, "B");
    SymbolRecord& derived = trees::AddClass(GlobalSpace, "D");
    trees::AddBase(derived, base);
    // The scope is a block inside a member function of D, so a lookup from here passes through D
    // and its base B.
    SymbolRecord& body = trees::AddBlock(trees::AddFunction(derived, "f"));
    struct Case {
        const char* source;
        SymbolRecord* scope;
        ParseOutcome outcome;  // 1: any positive count
        uint32_t valueClass;   // on success; else the diagnostic
        const char* tree;
    } cases[] = {
        {"B::s + 1", &body, ParseParsed, ValueOperator, "(s + 1)"},
        {"&B::x", &body, ParseParsed, ValueOperator, "(& x)"},
        {"::B::s", &body, ParseParsed, ValueNamed, "s"},
        {"B::s", &GlobalSpace, ParseParsed, ValueNamed, "s"},
        {"B::g", &GlobalSpace, ParseParsed, ValueMemberSelection, nullptr},
        {"B::B", &body, 1, 174, nullptr},
        {"B::nothing", &body, 1, 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ParseOutcome r = Parse(c.source, c.scope);
        if (c.outcome == ParseParsed) {
            ASSERT_EQ(r, ParseParsed) << error.code;
            EXPECT_EQ(result.valueClass, c.valueClass);
            // Tree has no form for a member selection and would print only its class number, so
            // the B::g row leaves the tree null.
            if (c.tree) {
                EXPECT_EQ(Tree(result), c.tree);
            }
            EXPECT_EQ(NextText(), "<end>");
        } else {
            EXPECT_GT(r, 0);
            EXPECT_EQ(error.code, c.valueClass);
            // Columns count from 0 and B:: takes three characters, so the error stands at the name
            // after the qualifier and not at the start of the expression.
            EXPECT_EQ(error.column, 3u);
        }
    }
}

}  // namespace
