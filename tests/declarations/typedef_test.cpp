// Typedefs: every declarator form, chains of typedef names used as types in
// later declarations and expressions, and the refusals.
#include "unit_fixture.h"

using namespace units;
using namespace trees;

namespace {

// Compiles typedefs as whole units and compares the printed symbol tree and the delivered reports;
// the last two tests call ParseTypedef directly to choose the scope and look at the token left
// over. A refused typedef still counts as parsed, because its error has already been reported,
// while a statement of another sort gives 1 and is left unread. Compile resets the tables first,
// so the cases of a loop do not see each other's names.
class TypedefTest : public UnitTest {};

TEST_F(TypedefTest, DeclaratorsBecomeTypedefRecords) {
    struct Case {
        const char* text;
        // One line per declarator, in source order; typedef x; shows that a missing type is taken
        // as int.
        std::vector<std::string> tree;
    } cases[] = {
        {"typedef int I, *PI;", {"typedef int I;", "typedef int * PI;"}},
        {"typedef x;", {"typedef int x;"}},
        {"typedef char A[4], &R;", {"typedef char A[4];", "typedef char & R;"}},
        {"typedef void F(int), (*FP)(char);",
         {"typedef void _cdecl F(int);", "typedef void _cdecl (* FP)(char);"}},
        {"typedef const unsigned long CL;", {"typedef unsigned long const CL;"}},
        {"typedef int (*T[2])(void);", {"typedef int _cdecl (* T[2])(void);"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.text), ParseParsed) << c.text;
        EXPECT_EQ(Tree(), c.tree) << c.text;
        EXPECT_EQ(Reports(), std::vector<std::string>{}) << c.text;
    }
}

TEST_F(TypedefTest, TypedefNamesStandForTheirTypes) {
    Compile(
        "typedef int I;\n"
        "typedef I *P;\n"
        "typedef P Table[3];\n"
        "Table t;\n"
        "typedef char C;\n"
        "enum Sizes { S = sizeof(C) + sizeof(I) * 2, Cast = (C)300, Last = sizeof(Table) };\n"
        "namespace N { typedef P Q; }\n"
        "N::Q q;\n"
        "I f(P, C);");
    // Typedef names are replaced by the types behind them: t prints as int * t[3]. S is 1 + 4 * 2
    // = 9, Cast keeps the low byte of 300, 300 - 256 = 44, and Last is three 4-byte pointers, 12.
    EXPECT_EQ(Tree(), (std::vector<std::string>{
                          "typedef int I;", "typedef int * P;", "typedef int * Table[3];",
                          "int * t[3];", "typedef char C;",
                          "enum Sizes { S = 9, Cast = 44, Last = 12 };", "namespace N {",
                          "  typedef int * Q;", "}", "int * q;", "int _cdecl f(int *,char);"}));
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(TypedefTest, RefusalsReachTheHostWithCodeTextAndPlace) {
    struct Case {
        const char* text;
        // Columns count from 0. A refused specifier is reported at the declared name, as in 1:19
        // for S, and not at the specifier itself.
        std::vector<std::string> reports;
        std::vector<std::string> tree;
    } cases[] = {
        // A reported error leaves the stream where it stood: the ";" is met on its own.
        {"typedef static int S;", {"1:19 77: 数据类型定义不能使用'static'修饰。", "1:20 1: ';'不应该出现在此处。"}, {}},
        {"typedef inline extern int S;",
         {"1:26 77: 数据类型定义不能使用'extern'修饰。", "1:27 1: ';'不应该出现在此处。"}, {}},
        {"typedef int T;\ntypedef int T;", {"2:12 4: 'T':同名的符号已经存在。", "2:13 1: ';'不应该出现在此处。"},
         {"typedef int T;"}},
        {"int T;\ntypedef char T;", {"2:13 4: 'T':同名的符号已经存在。", "2:14 1: ';'不应该出现在此处。"}, {"int T;"}},
        // Parsing goes on after the token the error was found at.
        {"typedef int a b; int c;", {"1:14 5: 'b'不应该出现在此处。此处应该是一个';'",
                                     "1:15 1: ';'不应该出现在此处。"},
         {"typedef int a;", "int c;"}},
        {"typedef int T, ; int d;", {"1:15 3: ';'不是一个有效的标识符。", "1:15 1: ';'不应该出现在此处。"},
         {"typedef int T;", "int d;"}},
    };
    for (const Case& c : cases) {
        Compile(c.text);
        EXPECT_EQ(Reports(), c.reports) << c.text;
        EXPECT_EQ(Tree(), c.tree) << c.text;
    }
}

TEST_F(TypedefTest, QualifiedAndClassNamesAreRefused) {
    SymbolRecord& base = AddClass(GlobalSpace, "Base");
    SymbolRecord& c = AddClass(GlobalSpace, "C");
    AddBase(c, base);
    struct Case {
        const char* text;
        SymbolRecord* scope;
        std::string report;
    } cases[] = {
        {"typedef int C;", &c, "1:12 41: 'C':类的成员不能与本类名称相同。"},
        {"typedef int Base;", &c, "1:12 45: 'Base':类的成员不能与基类名'Base'相同。"},
        {"typedef int C::T;", &GlobalSpace, "1:15 78: 数据类型定义不能使用'C'的成员。"},
    };
    for (const Case& k : cases) {
        // Cleared by hand, since Compile would also reset the tables and lose Base and C.
        Delivery.clear();
        FeedUnit(k.text);
        EXPECT_EQ(ParseTypedef(k.scope, error), ParseParsed) << k.text;
        EXPECT_EQ(Reports(), std::vector<std::string>{k.report}) << k.text;
        // The semicolon is left in the stream, which is what gives the extra report on ';' when a
        // whole unit is compiled.
        EXPECT_EQ(NextText(), ";") << k.text;
    }
    // None of the refusals leaves a member in C, the qualified C::T included.
    EXPECT_EQ(c.children.size(), 0u);
}

TEST_F(TypedefTest, OtherStatementsAreGivenBack) {
    FeedUnit("int x;");
    EXPECT_EQ(ParseTypedef(&GlobalSpace, error), 1);
    EXPECT_EQ(error.code, 1u);
    EXPECT_EQ(NextText(), "int");
}

}  // namespace
