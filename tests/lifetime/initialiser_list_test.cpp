// Constructor initialiser lists: each item builds a virtual base, a base or a
// member from its arguments; the constructor's default initialisation then
// places the groups in construction order whatever the written order, and
// builds whatever the list does not name.
#include "lifetime/lifetime_fixture.h"

namespace {

using namespace lifetime;

// X's constructor is X::X(); g is an int variable, o.n an int member.
const char* const kShapes =
    "struct V { V(); V(int); };\nstruct B { B(); B(int); };\nstruct M { M(); M(int); };\n"
    "struct N { };\n"
    "struct X : virtual V, B { X(); int i; M m; const int c; int& r; M k; struct Inner { };\n"
    "  static int s; void f(); };\nint g;\nstruct O { int n; };\nO o;";

class InitialiserListTest : public LifetimeTest {
protected:
    void SetUp() override {
        LifetimeTest::SetUp();
        CompileClean(kShapes);
    }
    // Parses `list` (the tokens after ":") for X::X().
    ParseOutcome ParseList(const std::string& list) {
        SymbolRecord* x = Class("X");
        FeedUnit(list);
        lists = ConstructorInitialisers();
        self = MakeThisObject(x);
        error = ErrorRecord();
        return ParseConstructorInitialiserList(FindChildByName(*x, "X"), self, error, lists);
    }
    // The constructor's initialisation after the list.
    std::vector<std::string> Initialisation() {
        SymbolRecord* x = Class("X");
        std::vector<ExprNode> statements;
        built = InitialiseVariable(self, error, statements, &lists.virtualBaseInits,
                                   &lists.baseInits, &lists.memberInits, &lists.namedBases,
                                   &lists.namedMembers, FindChildByName(*x, "X"), 1);
        return Trees(statements);
    }
    // The next token of the stream.
    std::string Next() {
        Token t;
        return ReadTokenInto(t) ? t.text : "<end>";
    }

    ConstructorInitialisers lists;
    ExprNode self;
};

TEST_F(InitialiserListTest, ItemsArePlacedInConstructionOrder) {
    const struct {
        const char* list;
        std::vector<std::string> statements;
    } cases[] = {
        // any written order: virtual bases, bases, members; named members in list
        // order, then the others in declaration order
        {"m(1), c(2), B(3), r(g), V(4), i() {",
         {"vb{V::V((V)*this, 4)}", "B::B((B)*this, 3)", "M::M(*this.m, 1)", "(*this.c = 2)",
          "(*this.r = &g)", "M::M(*this.k)"}},
        // the argument as written: a member of a member, for a reference
        {"c(1), r(o.n), m() {",
         {"vb{V::V((V)*this)}", "B::B((B)*this)", "(*this.c = 1)", "(*this.r = &o.n)",
          "M::M(*this.m)", "M::M(*this.k)"}},
        {"c(1), r(g), k(), m() {",
         {"vb{V::V((V)*this)}", "B::B((B)*this)", "(*this.c = 1)", "(*this.r = &g)",
          "M::M(*this.k)", "M::M(*this.m)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseList(c.list), 0) << c.list << " " << error.code;
        EXPECT_EQ(Next(), "{") << c.list;
        EXPECT_EQ(Initialisation(), c.statements) << c.list;
        EXPECT_TRUE(built) << c.list;
    }
}

// Refusals are stored with their position (the item's "(" unless the name
// itself is wrong) and returned, never reported.
TEST_F(InitialiserListTest, RefusedItems) {
    const struct {
        const char* list;
        ParseOutcome outcome;
        uint32_t code;
        uint32_t column;
        const char* text;
        const char* secondText;
    } cases[] = {
        {"c(1), r(g), m(1), m(2) {", 1, 150, 19, "m", ""},
        {"c(1), r(g), B(1), B(2) {", 1, 149, 19, "B", ""},
        // a class that is not a base: refused, never built over *this
        {"c(1), r(g), Inner() {", 1, 148, 17, "Inner", ""},
        {"c(1), r(g), N() {", 1, 148, 12, "N", ""},
        {"c(1), r(g), s(1) {", 1, 170, 13, "s", "X"},
        {"c(1), r(g), f(1) {", 1, 170, 13, "f", "X"},
        {"c(1), r(g), i 1 {", 1, 5, 14, "1", "("},
        // a builder's refusal: -2 at the "("
        {"c(), r(g) {", -2, 184, 1, "c", ""},
        {"c(1), r(g), i(1),", -3, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseList(c.list), c.outcome) << c.list;
        if (c.outcome == -3) continue;
        EXPECT_EQ(error.code, c.code) << c.list;
        EXPECT_EQ(error.line, 1u) << c.list;
        EXPECT_EQ(error.column, c.column) << c.list;
        EXPECT_EQ(error.firstText, c.text) << c.list;
        EXPECT_EQ(error.secondText, c.secondText) << c.list;
    }
    ParseList("c(1), r(g), Inner() {");
    EXPECT_EQ(error.relatedSymbol, Class("X"));
    EXPECT_TRUE(lists.baseInits.empty());
}

// A virtual base named in the list of a class that reaches it twice is
// constructed inside the kind-12 block, once.
TEST_F(InitialiserListTest, ANamedVirtualBaseIsBuiltInsideTheVirtualBaseBlock) {
    CompileClean(
        "struct V { V(int); };\nstruct L : virtual V { L(); };\nstruct R : virtual V { R(); };\n"
        "struct X : L, R { X(); };");
    ASSERT_EQ(ParseList("R(), V(1), L() {"), 0) << error.code;
    EXPECT_EQ(Initialisation(),
              (std::vector<std::string>{"vb{V::V((V)(L)*this, 1)}", "R::R((R)*this, 0)",
                                        "L::L((L)*this, 0)"}));
}

// A named virtual base that is also a plain base elsewhere is reached on the
// path of its virtual base entry.
TEST_F(InitialiserListTest, ANamedVirtualBaseThatIsAlsoAPlainBaseIsReached) {
    CompileClean(
        "struct A { A(int); };\nstruct L : virtual A { L(); };\nstruct C : A { C(); };\n"
        "struct X : L, C { X(); };");
    ASSERT_EQ(ParseList("L(), C(), A(1) {"), 0) << error.code;
    EXPECT_EQ(Trees(lists.virtualBaseInits), std::vector<std::string>{"A::A((A)(L)*this, 1)"});
}

}  // namespace
