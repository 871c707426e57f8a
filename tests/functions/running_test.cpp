// Units compiled whole and run from a chosen entry: namespace-scope and member
// functions, constructors with initialiser lists, destructors, operators,
// both calling conventions and recursion.
#include "function_fixture.h"

namespace functest {
namespace {

class RunningTest : public FunctionTest {};

TEST_F(RunningTest, NamespaceScopeFunctionsRunWithTheirArguments) {
    CompileUnit("int add(int a, int b) { return a + b; }"
                "int twice(int a) { return add(a, a); }"
                "int mix(char c, int n, short s) { return c * 100 + n * 10 + s; }");
    EXPECT_EQ(Call("add", {2, 3}).eax, 5u);
    CallResult r = Call("twice", {21});
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.eax, 42u);
    EXPECT_EQ(r.leftOnStack, 4u);  // _cdecl: the caller removes the argument
    // A char and a short still take a whole word each.
    EXPECT_EQ(Call("mix", {3, 4, 5}).eax, 345u);
}

TEST_F(RunningTest, MemberFunctionsInsideAndOutsideTheirClassAndConstructors) {
    CompileUnit(
        "struct P {"
        "  int x; int y;"
        "  P(int a) : x(a), y(a * 2) {}"
        "  int sum() { return x + y; }"
        "  int twice();"
        "  int never() { return 99; }"
        "};"
        "int P::twice() { return sum() * 2; }"
        "int run(int a) { P p(a); return p.twice(); }"
        "P shared(0);");
    EXPECT_EQ(Call("run", {5}).eax, 30u);  // (5 + 10) * 2
    // Only what run reaches has code, each function before what it reaches.
    EXPECT_EQ(CodeOrder(), (std::vector<std::string>{"P::twice", "P::sum", "run", "P::P"}));
    EXPECT_EQ(Function("P::never").address, -1);
}

TEST_F(RunningTest, DestructorsRunAtTheEndOfTheirObjectsAndReturnTheClassSize) {
    CompileUnit(
        "int log;"
        "struct D { int v; D(int a) : v(a) {} ~D() { log = log * 10 + v; } };"
        "int run() { log = 0; { D a(1); D b(2); } return log; }"
        "D probe(7);");
    EXPECT_EQ(Call("run").eax, 21u);  // b first, then a
    CallResult r = Call("D::~D", {}, "probe");
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.eax, 4u);
}

TEST_F(RunningTest, MutuallyRecursiveFunctionsRun) {
    CompileUnit(
        "int odd(int n);"
        "int even(int n) { if (n == 0) return 1; return odd(n - 1); }"
        "int odd(int n) { if (n == 0) return 0; return even(n - 1); }"
        "inline int down(int n);"
        "inline int up(int n) { return n <= 0 ? 0 : 1 + down(n - 1); }"
        "inline int down(int n) { return n <= 0 ? 0 : 2 + up(n - 1); }"
        "int start(int n) { return up(n); }");
    EXPECT_EQ(Call("even", {10}).eax, 1u);
    EXPECT_EQ(Call("even", {7}).eax, 0u);
    EXPECT_EQ(Call("odd", {7}).eax, 1u);
    EXPECT_EQ(Call("start", {5}).eax, 7u);  // 1 + 2 + 1 + 2 + 1
    EXPECT_EQ(CodeOrder(), (std::vector<std::string>{"even", "odd", "start", "up", "down"}));
}

// The conventions decide who removes the arguments; the int that marks a
// postfix operator is pushed by the caller and removed with the others.
TEST_F(RunningTest, StdcallFunctionsRemoveTheirArgumentsMarkerIncluded) {
    CompileUnit(
        "struct C {"
        "  int v;"
        "  int _stdcall operator++(int) { return v++; }"
        "  int _cdecl operator--(int) { return v--; }"
        "};"
        "int _stdcall operator++(C& c, int) { c.v += 10; return c.v; }"
        "int _stdcall pair(int a, char b) { return a - b; }"
        "int _cdecl plain(int a, char b) { return a - b; }"
        "C c;"
        "int reach() { C d; d.v = 5; d++; d++; d--; return d.v; }");
    EXPECT_EQ(Call("reach").eax, 6u);
    struct Case {
        const char* function;
        std::vector<uint32_t> arguments;
        const char* object;
        uint32_t result;
        uint32_t leftOnStack;
    };
    const Case cases[] = {
        {"pair", {9, 4}, "", 5, 0},
        {"plain", {9, 4}, "", 5, 8},
        {"C::++", {0}, "c", 0, 0},  // every call starts from the unit's data: c.v is 0
        {"C::--", {0}, "c", 0, 4},
    };
    for (const Case& k : cases) {
        CallResult r = Call(k.function, k.arguments, k.object);
        EXPECT_TRUE(r.ran) << k.function;
        EXPECT_EQ(r.eax, k.result) << k.function;
        EXPECT_EQ(r.leftOnStack, k.leftOnStack) << k.function;
    }
    // The namespace-level postfix operator takes the object's address and the marker.
    CallResult r = Call("++", {AddressOf(Global("c")), 0});
    EXPECT_EQ(r.eax, 10u);
    EXPECT_EQ(r.leftOnStack, 0u);
}

}  // namespace
}  // namespace functest
