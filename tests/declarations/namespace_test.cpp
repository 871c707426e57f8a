// Namespaces and C-linkage blocks parsed as units: the trees they leave, the
// refusals the host is told of, and the C-linkage flag across compiles.
#include "unit_fixture.h"

using namespace units;

namespace {

// Parses units with namespaces and extern "C" blocks and compares the rendered tree, the reports
// and single records. C linkage is a flag on the shared GlobalSpace: it is up while a block is
// read, functions declared there carry it, and it must be down again afterwards. Tests therefore
// look at both the function's flags and those of GlobalSpace. HostAnswer, set before a parse,
// decides whether a report stops it.
class NamespaceTest : public UnitTest {};

TEST_F(NamespaceTest, UnitsLeaveTheirNamespaceTrees) {
    // A reopened namespace adds to the first one: z joins x in A::B, which keeps its place before
    // y. Members of an unnamed namespace are shown directly in the enclosing scope, and a using
    // directive leaves no line. Inside the C block, g is a member of N and is shown without extern
    // "C".
    struct Case {
        const char* text;
        std::vector<std::string> tree;
    } cases[] = {
        {"namespace N { int a; } namespace N { int b; }",
         {"namespace N {", "  int a;", "  int b;", "}"}},
        {"namespace { int c; } int d;", {"int c;", "int d;"}},
        {"namespace A { namespace B { int x; } }\nnamespace A { int y; namespace B { int z; } }",
         {"namespace A {", "  namespace B {", "    int x;", "    int z;", "  }", "  int y;", "}"}},
        {"namespace N { namespace { int hidden; } }",
         {"namespace N {", "  int hidden;", "}"}},
        {"namespace M { int m; } namespace N { using namespace M; } namespace N { }",
         {"namespace M {", "  int m;", "}", "namespace N {", "}"}},
        {"extern \"C\" { int f(int); namespace N { int g(int); } } int h(int);",
         {"extern \"C\" int _cdecl f(int);", "namespace N {", "  int _cdecl g(int);", "}",
          "int _cdecl h(int);"}},
        {"extern \"C\" { }", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.text), ParseParsed) << c.text;
        EXPECT_EQ(Tree(), c.tree) << c.text;
        EXPECT_EQ(Reports(), std::vector<std::string>{}) << c.text;
        EXPECT_EQ(GlobalSpace.flags, 0u) << c.text;
    }
}

TEST_F(NamespaceTest, ReopenedNamespaceIsOneRecordAtItsFirstName) {
    Compile("\nnamespace N { int a; }\nnamespace N { int b; }");
    ASSERT_EQ(GlobalSpace.children.size(), 1u);
    const SymbolRecord& n = GlobalSpace.children.front();
    EXPECT_EQ(n.kind, SymNamespace);
    EXPECT_EQ(n.definitionLine, 2);
    EXPECT_EQ(n.children.size(), 2u);
    EXPECT_EQ(FindChildByName(n, "b")->parent, &n);
}

TEST_F(NamespaceTest, RefusalsReachTheHostWithCodeTextAndPlace) {
    // What survives depends on where the error lies. One in the head drops the whole construct, as
    // with a in the extern "D" block, while one inside a body drops a single declaration, so b
    // still lands in N.
    struct Case {
        const char* text;
        std::vector<std::string> reports;
        std::vector<std::string> tree;
    } cases[] = {
        {"int N;\nnamespace N { int a; }",
         {"2:10 4: 'N':同名的符号已经存在。"}, {"int N;"}},
        {"extern \"D\" { int a; } int b;", {"1:7 1: '\"D\"'不应该出现在此处。"}, {"int b;"}},
        {"namespace N int x; int y;", {"1:12 5: 'int'不应该出现在此处。此处应该是一个'{'"},
         {"int y;"}},
        {"namespace 5 { }", {"1:10 3: '5'不是一个有效的标识符。"}, {}},
        {"namespace N { int ; int b; }", {"1:18 3: ';'不是一个有效的标识符。"},
         {"namespace N {", "  int b;", "}"}},
    };
    for (const Case& c : cases) {
        Compile(c.text);
        EXPECT_EQ(Reports(), c.reports) << c.text;
        EXPECT_EQ(Tree(), c.tree) << c.text;
    }
}

TEST_F(NamespaceTest, CLinkageBlockIsNoMemberOfANamespaceBody) {
    Compile("namespace N { extern \"C\" { int f(int); } }");
    // The declaration alternative got furthest: it read the "C" after extern.
    EXPECT_EQ(Reports(), std::vector<std::string>{"1:21 262: 只能在全局空间中使用extern \"C\"。"});
    EXPECT_EQ(Tree(), (std::vector<std::string>{"namespace N {", "}"}));
    EXPECT_EQ(GlobalSpace.flags, 0u);
}

TEST_F(NamespaceTest, TheFlagIsRaisedOnlyInsideTheBlock) {
    Compile("int a(int);\nextern \"C\" { int b(int); }\nint c(int);\nint c(double);");
    // Were the flag still up after the block, the two overloads of c would be shown with extern
    // "C" as well.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"int _cdecl a(int);",
                                                "extern \"C\" int _cdecl b(int);",
                                                "int _cdecl c(int);", "int _cdecl c(double);"}));
    EXPECT_TRUE(Delivery.empty());
}

// An unclosed block, and a block left by a stop, leave no C linkage behind for
// the next compile in the same process; each compile runs between two resets
// of every table, as the driver runs it.
TEST_F(NamespaceTest, NextCompileStartsWithoutCLinkage) {
    // With answer 0 the unclosed blocks run to the end of the input; with answer 1 the report for
    // "int ;" stops the parse in the middle of the block.
    struct Case {
        const char* text;
        int32_t answer;
        ParseOutcome outcome;
    } cases[] = {
        {"extern \"C\" {\nvoid f(int);", 0, ParseEnd},
        {"extern \"C\" {\nvoid f(int); int ;", 1, ParseStop},
        {"extern \"C\" { namespace N { }\nvoid f(int);", 0, ParseEnd},
    };
    for (const Case& c : cases) {
        HostAnswer = c.answer;
        ResetAsTheDriverDoes();
        EXPECT_EQ(ParseUnit(c.text), c.outcome) << c.text;
        const SymbolRecord* f = FindChildByName(GlobalSpace, "f");
        ASSERT_NE(f, nullptr) << c.text;
        EXPECT_EQ(f->flags, FlagCLinkage) << c.text;
        // Tested before the driver's reset, so the parse itself must have lowered the flag, even
        // when it was cut short.
        EXPECT_EQ(GlobalSpace.flags, 0u) << c.text;
        ResetAsTheDriverDoes();

        // The stopping row leaves its answer and a report behind; both are cleared so that the
        // second unit is judged on its own.
        HostAnswer = 0;
        Delivery.clear();
        EXPECT_EQ(ParseUnit("void g(int); void g(double);"), ParseParsed) << c.text;
        EXPECT_EQ(Tree(), (std::vector<std::string>{"void _cdecl g(int);",
                                                    "void _cdecl g(double);"}))
            << c.text;
        EXPECT_EQ(Reports(), std::vector<std::string>{}) << c.text;
        ResetAsTheDriverDoes();
    }
}

TEST_F(NamespaceTest, DriverResetLowersALeftoverFlag) {
    // Raised by hand, because no parse above leaves it set; this tests the reset alone.
    GlobalSpace.flags = FlagCLinkage;
    ResetAsTheDriverDoes();
    EXPECT_EQ(GlobalSpace.flags, 0u);
    EXPECT_EQ(GlobalSpace.name, GlobalSpaceName);
}

}  // namespace
