// Element loops over arrays of objects: one loop over all innermost elements,
// its table-pointer stores and construction per element; a loop whose element
// cannot be built is not appended at all.
#include "lifetime/lifetime_fixture.h"

namespace {

using namespace lifetime;

class ElementLoopTest : public LifetimeTest {
protected:
    // BuildArrayConstruction over the declared array `name`.
    std::vector<std::string> Construct(const char* name) {
        ExprNode array = Object(name);
        std::vector<ExprNode> statements;
        error = ErrorRecord();
        loopIndex = 5;
        built = BuildArrayConstruction(array, statements, loopIndex, error, &GlobalSpace);
        return Trees(statements);
    }
    int32_t loopIndex = 0;
};

TEST_F(ElementLoopTest, ArraysOfObjectsAreBuiltElementByElement) {
    CompileClean(
        "struct A { A(); virtual void f(); };\nstruct N { int n; };\nstruct M { M(); };\n"
        "struct E { int i; M m; };\n"
        "extern A a[5]; extern A b[2][3]; extern int c[10]; extern N d[4]; extern E e[2];");
    const struct {
        const char* name;
        std::vector<std::string> statements;
    } cases[] = {
        {"a", {"loop((A *)a, -, 5){vtbl A+0(*$1); A::A(*$1)}"}},
        {"b", {"loop((A *)*(A (*)[3])b, -, 6){vtbl A+0(*$1); A::A(*$1)}"}},
        {"c", {}},
        {"d", {}},
        // an element of a class without constructors is default-initialised part by part
        {"e", {"loop((E *)e, -, 2){M::M(*$1.m)}"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Construct(c.name), c.statements) << c.name;
        EXPECT_TRUE(built) << c.name;
        EXPECT_EQ(loopIndex, c.statements.empty() ? -1 : 0) << c.name;
    }
}

// An element that cannot be default-constructed fails the loop, which is not
// appended even when an earlier part of the element was built.
TEST_F(ElementLoopTest, ALoopThatFailsHalfWayBuildsNothing) {
    CompileClean(
        "struct M { M(); };\nstruct R { R(int); };\nstruct P { P(); P(int = 1); };\n"
        "struct Q { private: Q(); };\nstruct E { M m; R r; };\n"
        "extern R r[3]; extern E e[2]; extern P p[2]; extern Q q[2]; extern const int k[3];");
    const struct {
        const char* name;
        uint32_t code;
        const char* related;
    } cases[] = {
        {"r", 202, "R"}, {"e", 202, "R"}, {"p", 269, "P"}, {"q", 178, "Q"}, {"k", 184, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Construct(c.name), std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(built) << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_EQ(error.relatedSymbol, c.related ? Class(c.related) : nullptr) << c.name;
    }
}

// The same refusal reaches the host at the array's name, and neither
// construction nor destruction of the array is left.
TEST_F(ElementLoopTest, ADeclaredArrayThatCannotBeBuiltIsReportedAtItsName) {
    CompileUnit(
        "struct M { M(); ~M(); };\nstruct R { R(int); };\nstruct E { M m; R r; };\nE list[3];");
    EXPECT_EQ(units::Reports(), std::vector<std::string>{"4:2 202: 'R'类没有默认构造函数。"});
    EXPECT_EQ(Trees(CurrentCompile.GlobalConstructorList), std::vector<std::string>{});
    EXPECT_EQ(Trees(CurrentCompile.GlobalDestructorList), std::vector<std::string>{});
}

// new T[n]: the loop runs over the allocated elements, its count the
// new-expression's (a constant, or the run-time count).
TEST_F(ElementLoopTest, NewArraysLoopOverTheAllocatedCount) {
    CompileClean("struct A { A(); virtual void f(); };\nextern int n;");
    SymbolRecord defaultNew;
    defaultNew.name = "new";
    CurrentCompile.DefaultNewFunction = &defaultNew;
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"new A[3];", "new{3; loop($1, -, 3){vtbl A+0(*$1); A::A(*$1)}}"},
        {"new A[n];", "new{(unsigned)n; loop($1, -, $2){vtbl A+0(*$1); A::A(*$1)}}"},
        {"new A[2][3];", "new{6; loop((A *)*$1, -, 6){vtbl A+0(*$1); A::A(*$1)}}"},
    };
    for (const auto& c : cases) {
        ExprNode result = Expression(c.text);
        EXPECT_TRUE(built) << c.text;
        EXPECT_EQ(Tree(result), c.tree) << c.text;
    }
    CurrentCompile.DefaultNewFunction = nullptr;
}

}  // namespace
