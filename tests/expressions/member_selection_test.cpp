// "." and "->" over classes parsed from source: the selection trees through
// single, multiple and virtual bases, static members, enumerators,
// operator-> and destructor names; the refusals with code, text and place.
#include <gtest/gtest.h>

#include "core/diagnostic_codes.h"
#include "declarations/class_fixture.h"
#include "expressions/parser_fixture.h"

namespace {

// Member selections print "(object . member)", calls "name(object)", casts
// "(T)x" and the rest as the expression tests print them.
std::string Show(const ExprNode& n) {
    // The order of the tests matters: a cast is also an operator with one child, so it must be
    // caught before the general one-operand case. "pp->dm" prints as "((* ->(pp)) . dm)": the
    // selection, then "*", then the call of "->" on pp. A call shows its callee and its second
    // child, the object, and leaves out further arguments. Other nodes go to Tree, which prints
    // everything below them too.
    const std::vector<ExprNode>& c = n.children;
    if (n.valueClass == ValueMemberSelection && c.size() == 2)
        return "(" + Show(c[0]) + " . " + Show(c[1]) + ")";
    if ((n.valueClass == ValueCall || n.valueClass == ValueVirtualCall) && c.size() >= 2)
        return Show(c[0]) + (n.valueClass == ValueVirtualCall ? "@virtual(" : "(") + Show(c[1]) +
               ")";
    if (n.valueClass == ValueOperator && n.value.u32 == OpCast && c.size() == 1)
        return "(" + expr::TypeText(n.type) + ")" + Show(c[0]);
    if (n.valueClass == ValueOperator && c.size() == 1)
        return std::string("(") + OperatorText(n.value.u32) + " " + Show(c[0]) + ")";
    if (n.valueClass == ValueNone) return n.kind == NodeEmpty ? "-" : "<empty>";
    return Tree(n);
}

// The classes cover one case each: D has two bases, a nested class and a private member; V has a
// virtual base, which W reaches through V; operator-> returns a pointer in P and an object in Q,
// and R has none. Fwd stays undefined.
const char* const kUnit =
    "struct B { int bm; };\n"
    "struct B2 { int b2; };\n"
    "struct D : B, B2 {\n"
    "  int dm; static int sm; enum { E1 = 7 };\n"
    "  struct N { int n; };\n"
    "  D(); ~D();\n"
    "  int f();\n"
    "  int operator+(int);\n"
    "private:\n"
    "  int hidden;\n"
    "};\n"
    "struct V : virtual B { int vm; };\n"
    "struct W : V { int wm; };\n"
    "struct P { D* operator->(); };\n"
    "struct Q { D operator->(); };\n"
    "struct R { };\n"
    "struct Fwd;\n"
    "D d; D* pd; V v; V* pv; W w; P pp; Q qq; R rr; int i; int* pi; Fwd* pfw;\n";

// Parses kUnit before each test and checks that it was accepted, so that the tests work on symbols
// the real declaration parser made rather than on hand-built ones.
class MemberSelectionTest : public ClassParserTest {
protected:
    void SetUp() override {
        ClassParserTest::SetUp();
        ASSERT_EQ(ParseUnit(kUnit), ParseEnd);
        // The message reads Delivery[0], which is sound because it is evaluated only when the
        // assertion fails, and then the list has an entry.
        ASSERT_TRUE(Delivery.empty()) << Delivery[0].code;
    }

    // Replaces the input and reads one expression at global scope. result is cleared so that no
    // earlier tree is compared by mistake. ParseParsed means success; the refusals tested here
    // come back as values above 0.
    ParseOutcome Parse(const std::string& text) {
        Feed(text);
        result = ExprNode();
        return ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
    }

    ExprNode result;
};

TEST_F(MemberSelectionTest, SelectionTreesThroughBases) {
    struct Case {
        const char* text;
        const char* tree;
        const char* type;
    };
    // "->" and "(*pd)." give the same tree. A base member casts the object one step at a time:
    // w.bm goes from W to V to B and prints "((B)(V)w . bm)". Static members and enumerators lose
    // the object. "d.n.n" is refused, since D has a nested class N but no member n.
    const Case cases[] = {
        {"d.dm", "(d . dm)", "int"},
        {"pd->dm", "((* pd) . dm)", "int"},
        {"(*pd).dm", "((* pd) . dm)", "int"},
        {"d.bm", "((B)d . bm)", "int"},
        {"d.b2", "((B2)d . b2)", "int"},
        {"pd->b2", "((B2)(* pd) . b2)", "int"},
        {"pv->bm", "((B)(* pv) . bm)", "int"},
        {"w.bm", "((B)(V)w . bm)", "int"},
        {"w.vm", "((V)w . vm)", "int"},
        {"d.B::bm", "((B)d . bm)", "int"},
        {"d.sm", "sm", "int"},
        {"pd->sm", "sm", "int"},
        {"d.E1", "7", ""},
        {"d.n.n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An empty tree text marks an expression that must be refused.
        if (!*c.tree) {
            EXPECT_GT(Parse(c.text), 0);
            continue;
        }
        ASSERT_EQ(Parse(c.text), ParseParsed) << error.code;
        EXPECT_EQ(Show(result), c.tree);
        // An empty type text leaves the type unchecked, as for the enumerator.
        if (*c.type) {
            EXPECT_EQ(expr::TypeText(result.type), c.type);
        }
    }
}

TEST_F(MemberSelectionTest, DataMembersAreLvaluesAndEnumeratorsConstants) {
    ASSERT_EQ(Parse("pd->dm"), ParseParsed);
    EXPECT_EQ(result.lvalue, 1);
    ASSERT_EQ(Parse("d.E1"), ParseParsed);
    EXPECT_EQ(result.valueClass, ValueConstant);
    EXPECT_EQ(result.value.i32, 7);
}

TEST_F(MemberSelectionTest, MemberFunctionsStayForTheCallReader) {
    // Without parentheses after it, the member function stays a selection and is no lvalue.
    // Operator and destructor names go the same way and print as "+" and "~D".
    ASSERT_EQ(Parse("d.f"), ParseParsed);
    ASSERT_EQ(result.valueClass, ValueMemberSelection);
    EXPECT_EQ(Show(result), "(d . f)");
    EXPECT_EQ(result.lvalue, 0);
    ASSERT_EQ(Parse("d.operator+"), ParseParsed);
    EXPECT_EQ(Show(result), "(d . +)");
    ASSERT_EQ(Parse("d.~D"), ParseParsed);
    EXPECT_EQ(Show(result), "(d . ~D)");
}

// With the call reader behind it, a selected member function is called with
// the selected object: through ".", "->", a base and operator->.
TEST_F(MemberSelectionTest, SelectedMemberFunctionsAreCalledOnTheirObject) {
    // The second child of the call is the object the function runs on. It has type D even for
    // "pp->f()", where pp is a P: its operator-> is called first and the pointer it returns is
    // dereferenced.
    for (const char* text : {"d.f()", "pd->f()", "pp->f()", "d.operator+(1)"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(Parse(text), ParseParsed) << error.code;
        EXPECT_EQ(result.valueClass, ValueCall);
        EXPECT_EQ(expr::TypeText(result.type), "int");
        ASSERT_GE(result.children.size(), 2u);
        EXPECT_EQ(expr::TypeText(result.children[1].type), "D");
    }
    // f takes no parameters, so the extra argument makes the call fail with an error code set.
    EXPECT_GT(Parse("d.f(1)"), 0);
    EXPECT_NE(error.code, 0u);
}

TEST_F(MemberSelectionTest, ArrowOperatorOfAClassIsCalled) {
    ASSERT_EQ(Parse("pp->dm"), ParseParsed) << error.code;
    EXPECT_EQ(Show(result), "((* ->(pp)) . dm)");
    // The first child of the selection is the dereference, and the child of that is the call of
    // P's operator->.
    EXPECT_EQ(result.children[0].children[0].valueClass, ValueCall);
}

TEST_F(MemberSelectionTest, DestructorOfANonClassIsAnEmptyOperation) {
    // T is declared nowhere in kUnit, and the expression is still accepted. The node has no value
    // but is a NodeExpression of type void, which sets it apart from an absent operand, a
    // NodeEmpty.
    ASSERT_EQ(Parse("i.~T()"), ParseParsed) << error.code;
    EXPECT_EQ(result.valueClass, ValueNone);
    EXPECT_EQ(result.kind, NodeExpression);
    EXPECT_EQ(expr::TypeText(result.type), "void");
    EXPECT_TRUE(result.children.empty());
}

TEST_F(MemberSelectionTest, RefusalsWithCodeTextAndColumn) {
    struct Case {
        const char* text;
        uint32_t code;
        const char* firstText;
        uint32_t column;
        const char* secondText;
    };
    // Columns count from 0: in "d.operator-" the "-" stands at 10, after "d." and the eight
    // letters of "operator". Errors about the object's type point at "." or "->", those about the
    // member at its name. "qq->dm" fails because Q's operator-> returns a D by value, and "rr->x"
    // because R has no such operator.
    const Case cases[] = {
        {"i.x", kDotOnNonClass, ".", 1, ""},
        {"i->x", kArrowOnNonClass, "->", 1, ""},
        {"pfw->x", kUndefinedClass, "->", 3, "Fwd"},
        {"qq->dm", kArrowOperatorReturnsNonPointer, "->", 2, ""},
        {"rr->x", kOperatorNotAMember, "->", 2, ""},
        {"d.hidden", kInaccessibleMember, "hidden", 2, "hidden"},
        {"d.N", kNotADataOrFunctionMember, "N", 2, "D"},
        {"d.D", kExplicitConstructorCall, "D", 2, ""},
        {"d.operator-", kOperatorNotAMember, "-", 10, ""},
        // a qualifier that is neither the object's class nor one of its bases
        {"d.V::vm", kSelectionOfNonMember, "vm", 5, ""},
        {"d.W::bm", kSelectionOfNonMember, "bm", 5, ""},
        {"v.D::f()", kSelectionOfNonMember, "f", 5, ""},
        {"i.~T 1", kExpectedOtherToken, "1", 5, "("},
        {"i.~T(1", kExpectedOtherToken, "1", 5, ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_GT(Parse(c.text), 0);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.firstText, c.firstText);
        EXPECT_EQ(error.column, c.column);
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.secondText, c.secondText);
        // A refused expression leaves nothing in consumed.
        EXPECT_TRUE(consumed.empty());
    }
}

}  // namespace

namespace {

// Input cut short or garbled after "." or "->" ends in an outcome, never a crash.
TEST_F(MemberSelectionTest, TruncatedInputEndsCleanly) {
    for (const char* text : {"d.", "pd->", "d.~", "i.~", "i.~T(", "d.operator", "d.B::",
                             "d.B::x", "pp->", "qq->", "d..dm", "d.->dm", "pd->->dm"}) {
        SCOPED_TRACE(text);
        Feed(text);
        result = ExprNode();
        ParseOutcome r = ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
        // The test asks for no particular code or outcome, just that the parse isn't reported as a
        // success; unlike the refusals above, the outcome needn't be above 0.
        EXPECT_NE(r, ParseParsed);
    }
}

}  // namespace
