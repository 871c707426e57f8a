// Declaration statements parsed from small units: the symbol tree they leave,
// redeclaration errors as the host sees them (both lines and their places),
// the specifier and main rules, friends, template instances and bodies.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "declaration_fixture.h"
#include "delivered_diagnostics.h"
#include "core/name_lookup.h"
#include "host/number_value.h"
#include "core/param_desc.h"
#include "core/compile_state.h"
#include "parser/declarations/declaration_statements.h"
#include "preprocessor/preprocessor_state.h"

using namespace trees;

namespace {

// Runs whole declarations and looks at three results: the records in the symbol tree, the
// diagnostics that RecordDiagnostic puts in Delivery, and the error record for outcomes that are
// handed back to the caller.
class DeclarationStatementTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        // Delivery outlives a single test, so it is emptied before the callback starts to fill it.
        Delivery.clear();
        DiagnosticCallback = RecordDiagnostic;
        NumberValueCallback = HostNumberValue;  // "= 0" and array bounds hold number literals
        // Tests leave a record's address here and set linkage flags on GlobalSpace. Both are
        // cleared before and after each test so that neither reaches the next one.
        CurrentCompile.MainFunctionSymbol = nullptr;
        GlobalSpace.flags = 0;
    }
    // Takes back what this fixture set before the base class stops the replay and resets the
    // tables.
    void TearDown() override {
        DiagnosticCallback = nullptr;
        NumberValueCallback = nullptr;
        Preprocessor.fileNames.clear();
        CurrentCompile.MainFunctionSymbol = nullptr;
        GlobalSpace.flags = 0;
        DeclarationTest::TearDown();
    }

    // Feeds `text` (as file "unit.cpp") and parses declarations in `scope` until
    // one does not parse; returns that outcome (-3 at the end of the unit).
    ParseOutcome ParseUnit(const std::string& text, SymbolRecord* scope = &GlobalSpace) {
        Feed(text);
        // Must come after Feed, whose lexing ends with ResetPreprocessor. With this list in place,
        // diagnostics name "unit.cpp" and not the temporary file, which has a different name in
        // each run.
        Preprocessor.fileNames = {"unit.cpp"};
        // A class scope selects the member rules and gets no statement list; namespaces and blocks
        // get the list.
        uint8_t classBody = scope->kind == SymClass ? 1 : 0;
        std::vector<ExprNode>* list = classBody ? nullptr : &statements;
        ParseOutcome r = ParseParsed;
        // The count keeps a parser that makes no progress from hanging the test. A unit with 50 or
        // more declarations would leave the loop with ParseParsed, so tests that expect ParseEnd
        // must stay below that.
        for (int i = 0; i < 50 && r == ParseParsed; ++i)
            r = ParseDeclaration(scope, error, list, nullptr, nullptr, nullptr, classBody);
        return r;
    }

    // One line per child: name, kind, type as C++, flags and state.
    static std::vector<std::string> Tree(const SymbolRecord& scope) {
        std::vector<std::string> out;
        for (const SymbolRecord& r : scope.children) {
            // Three 32-bit numbers and the fixed words come to at most 52 characters, so nothing
            // is cut off.
            char tail[64];
            std::snprintf(tail, sizeof tail, " | kind %u flags 0x%X state %u", r.kind, r.flags,
                          r.state);
            out.push_back(Declaration(r.type, r.name) + tail);
        }
        return out;
    }

    // Passed to ParseDeclaration outside class bodies. The tests here do not read it.
    std::vector<ExprNode> statements;
};

// One record is expected per entity, not per declaration: "extern int a[]; int a[5];" leaves a
// single a that has taken the size 5 and kept its 0x4 flag, while f(int) and f(double) are two
// records. A function that is only declared has state 0, a defined one state 1.
TEST_F(DeclarationStatementTest, UnitsLeaveTheirSymbolTrees) {
    struct Case {
        const char* text;
        std::vector<std::string> tree;
    } cases[] = {
        {"int a, *b, c[3];",
         {"int a | kind 2 flags 0x0 state 1", "int * b | kind 2 flags 0x0 state 1",
          "int c[3] | kind 2 flags 0x0 state 1"}},
        {"void f(int); void f(double);",
         {"void _cdecl f(int) | kind 2 flags 0x0 state 0",
          "void _cdecl f(double) | kind 2 flags 0x0 state 0"}},
        {"extern int x; int x;", {"int x | kind 2 flags 0x4 state 1"}},
        {"extern int a[]; int a[5];", {"int a[5] | kind 2 flags 0x4 state 1"}},
        {"static x;", {"int x | kind 2 flags 0x80 state 1"}},
        {"int main();", {"int _cdecl main(void) | kind 2 flags 0x100 state 0"}},
        // A definition at namespace scope is compiled at once.
        {"void g(); void g() {}", {"void _cdecl g(void) | kind 2 flags 0x2000 state 1"}},
        {"inline h();", {"int _cdecl h(void) | kind 2 flags 0x8 state 0"}},
    };
    for (const Case& c : cases) {
        // Without the reset, names such as x and a from earlier cases would be redeclared.
        ResetCoreTables();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text << " " << error.code;
        EXPECT_EQ(Tree(GlobalSpace), c.tree) << c.text;
    }
    // Delivery is not emptied between the cases, so this one check covers them all.
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(DeclarationStatementTest, FixtureUnitGivesItsTreeAndOneError) {
    // The expected lines below are positions in this fixture file, so adding or removing lines in
    // it changes them. Binary mode hands its bytes over unchanged.
    std::ifstream in(VOREL_FIXTURE_DIR "/declarations/unit.cpp", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(ParseUnit(text.str()), ParseEnd);
    EXPECT_EQ(Tree(GlobalSpace), (std::vector<std::string>{
                                     "int count | kind 2 flags 0x4 state 1",
                                     "void _cdecl print(int,int) | kind 2 flags 0x2000 state 1",
                                     "void _cdecl print(double) | kind 2 flags 0x0 state 0",
                                     "int limit | kind 2 flags 0x80 state 1",
                                     "int table[4] | kind 2 flags 0x80 state 1",
                                     "int _cdecl main(int,char * *) | kind 2 flags 0x100 state 0"}));
    EXPECT_EQ(GlobalSpace.children.front().definitionLine, 1);
    EXPECT_EQ(std::next(GlobalSpace.children.begin())->definitionLine, 5);
    EXPECT_EQ(CurrentCompile.MainFunctionSymbol, &GlobalSpace.children.back());
    ASSERT_EQ(Delivery.size(), 1u);
    EXPECT_EQ(Delivery[0].code, 31);
    EXPECT_EQ(Delivery[0].lineNumbers, (std::vector<int32_t>{10, 4}));
}

TEST_F(DeclarationStatementTest, RedeclarationsTakeTheDefinitionsParametersAndDefaults) {
    ParseUnit("void f(int x, int y);\nvoid f(int a, int b = 2) {}\nvoid f(int, int);");
    ASSERT_EQ(GlobalSpace.children.size(), 1u);
    const std::vector<ParamDesc>& p = GlobalSpace.children.front().type.modifiers[0].parameters;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].name, "a");
    EXPECT_EQ(p[1].name, "b");
    // The default may be held as an expression or still as tokens; either form shows that it was
    // kept.
    EXPECT_TRUE(p[1].defaultArgument.kind != 0 || !p[1].defaultTokens.empty());
    EXPECT_EQ(GlobalSpace.children.front().state, 1u);
    EXPECT_EQ(GlobalSpace.children.front().definitionLine, 2);
    EXPECT_TRUE(Delivery.empty());
}

// A redeclaration refused for a default given again takes nothing: neither the
// defaults before or after the refused position nor a definition's names.
TEST_F(DeclarationStatementTest, RefusedRedeclarationLeavesTheEarlierRecord) {
    // In the first case a = 5 would be acceptable alone, but b already has a default. The refusal
    // at parameter 2 must therefore also drop the 5, which leaves "a=" and "b=1".
    struct Case {
        const char* text;
        std::vector<std::string> parameters;  // name=default tokens
        uint32_t number;
    } cases[] = {
        {"void f(int a, int b = 1);\nvoid f(int a = 5, int b = 2);", {"a=", "b=1"}, 2},
        {"void f(int a = 1);\nvoid f(int b = 2) {}", {"a=1"}, 1},
        {"void f(int a, int b = 1);\nvoid f(int x = 5, int y = 2) {}", {"a=", "b=1"}, 2},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        Delivery.clear();
        ParseUnit(c.text);
        ASSERT_EQ(Delivery.size(), 1u) << c.text;
        EXPECT_EQ(Delivery[0].code, 198) << c.text;
        // The message counts parameters from 1, so the number is the position of the repeated
        // default and not an index.
        EXPECT_EQ(Delivery[0].lines[0], "'f'函数的第" + std::to_string(c.number) +
                                            "个参数被重复指定默认值。") << c.text;
        ASSERT_EQ(GlobalSpace.children.size(), 1u) << c.text;
        const SymbolRecord& f = GlobalSpace.children.front();
        std::vector<std::string> parameters;
        for (const ParamDesc& p : f.type.modifiers[0].parameters) {
            std::string entry = p.name + "=";
            for (const Token& t : p.defaultTokens) entry += t.text;
            parameters.push_back(entry);
        }
        EXPECT_EQ(parameters, c.parameters) << c.text;
        EXPECT_EQ(f.state, 0u) << c.text;
        EXPECT_EQ(f.definitionLine, 1) << c.text;
    }
}

TEST_F(DeclarationStatementTest, RedeclarationErrorsReachTheHostWithBothLines) {
    struct Case {
        const char* text;
        int32_t code;
        const char* line1;
        const char* line2;  // null: one line
        int32_t column;     // of line 1, on line 2 of the unit
        int32_t noteLine;   // line 2's place in the unit
    } cases[] = {
        {"int x;\nint x;", 4, "'x':同名的符号已经存在。", "请参看该符号的定义。", 4, 1},
        {"int x;\nvoid x();", 4, "'x':同名的符号已经存在。", "请参看该符号的定义。", 5, 1},
        {"int f();\nlong f();", 31, "'f':函数的返回值类型与上次声明的不一致。",
         "请参看该函数上次的声明。", 5, 1},
        {"int _cdecl f();\nint _stdcall f();", 40, "'f':函数的调用约定与上次声明的不一致。",
         "请参看该函数上次的声明。", 13, 1},
        {"void f(int a = 1);\nvoid f(int a = 2);", 198, "'f'函数的第1个参数被重复指定默认值。",
         "请参看该函数上次的声明。", 5, 1},
        {"void f() {}\nvoid f() {}", 30, "'f':与该函数同名且参数相同的函数已存在。",
         "请参看该函数上次的声明。", 5, 1},
        {"extern int v;\nextern char v;", 26, "'v':变量的类型与上次声明的不一致。",
         "请参看该变量上次的声明。", 12, 1},
        {"extern int a[3];\nextern int a[4];", 27, "'a':数组的大小与上次声明的不一致。",
         "请参看该数组上次的声明。", 11, 1},
        {"int main(int c, char** v);\nint main();", 196, "只能有一个'main'函数。",
         "请参看上一个'main'函数的声明。", 4, 1},
        {"extern int x; int x;\nint x;", 4, "'x':同名的符号已经存在。", "请参看该符号的定义。", 4, 1},
        {"int main() {}\nint main() {}", 196, "只能有一个'main'函数。",
         "请参看上一个'main'函数的声明。", 4, 1},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        Delivery.clear();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        ASSERT_EQ(Delivery.size(), 1u) << c.text;
        const Delivered& d = Delivery[0];
        EXPECT_EQ(d.code, c.code) << c.text;
        ASSERT_EQ(d.lines.size(), c.line2 ? 2u : 1u) << c.text;
        EXPECT_EQ(d.lines[0], c.line1) << c.text;
        EXPECT_EQ(d.files[0], "unit.cpp") << c.text;
        EXPECT_EQ(d.lineNumbers[0], 2) << c.text;
        EXPECT_EQ(d.columns[0], c.column) << c.text;
        if (!c.line2) continue;
        EXPECT_EQ(d.lines[1], c.line2) << c.text;
        EXPECT_EQ(d.files[1], "unit.cpp") << c.text;
        EXPECT_EQ(d.lineNumbers[1], c.noteLine) << c.text;
        // The note gives a file and a line but no column, which is reported as -1.
        EXPECT_EQ(d.columns[1], -1) << c.text;
    }
}

TEST_F(DeclarationStatementTest, AFunctionDeclaredInABlockIsTheEnclosingNamespacesFunction) {
    ParseUnit("int g(int);");
    SymbolRecord* outer = FindChildByName(GlobalSpace, "g");
    ASSERT_NE(outer, nullptr);
    SymbolRecord& block = AppendChildRecord(GlobalSpace, SymBlock, "");
    // The tables are not reset between the two units, so g meets its earlier declaration while h
    // is new.
    EXPECT_EQ(ParseUnit("int g(int);\nint h(double);", &block), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    EXPECT_TRUE(block.children.empty());
    // The block owns no record, yet both names are found through it: the lookup by name reaches
    // the namespace's record, and comparing addresses shows that no copy was made.
    EXPECT_EQ(FindChildByName(block, "g"), outer);
    SymbolRecord* h = FindChildByName(GlobalSpace, "h");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parent, &GlobalSpace);
    EXPECT_EQ(FindChildByName(block, "h"), h);
}

// The declaration is checked against both scopes. The second case has nothing at namespace level
// and clashes with the block's own variable v; the others clash with the outer declaration.
TEST_F(DeclarationStatementTest, ABlocksFunctionDeclarationMeetsTheNamespacesRules) {
    struct Case {
        const char* outer;  // at namespace level
        const char* inner;  // in a block
        int32_t code;
    } cases[] = {
        {"int x;", "int x(int);", 4},
        {"", "int v;\nint v(int);", 4},
        {"int f();", "long f();", 31},
        {"int _cdecl f();", "int _stdcall f();", 40},
        {"void f(int a = 1);", "void f(int a = 2);", 198},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        Delivery.clear();
        ParseUnit(c.outer);
        // Added after the outer declarations and anew for each case, because the reset at the top
        // of the loop empties the tree.
        SymbolRecord& block = AppendChildRecord(GlobalSpace, SymBlock, "");
        ParseUnit(c.inner, &block);
        ASSERT_EQ(Delivery.size(), 1u) << c.inner;
        EXPECT_EQ(Delivery[0].code, c.code) << c.inner;
    }
}

TEST_F(DeclarationStatementTest, CLinkageFunctionsCannotBeOverloaded) {
    GlobalSpace.flags = FlagCLinkage;  // inside an extern "C" block
    // The same pair of parameter lists would give two overloads without the linkage flag. With it
    // the second g is refused, and the first one takes the flag from its scope.
    ParseUnit("void g(int);\nvoid g(double);");
    ASSERT_EQ(Delivery.size(), 1u);
    EXPECT_EQ(Delivery[0].code, 195);
    EXPECT_EQ(Delivery[0].lines[0], "'g':与该函数同名的C风格函数已存在。");
    EXPECT_EQ(Delivery[0].lineNumbers[1], 1);
    ASSERT_EQ(GlobalSpace.children.size(), 1u);
    EXPECT_EQ(GlobalSpace.children.front().flags, FlagCLinkage);
}

TEST_F(DeclarationStatementTest, QualifiedNamesThatNameNothingPointAtTheClass) {
    SymbolRecord& c = AddClass(GlobalSpace, "C");
    // The class is built by hand and has no source position, so one is set here for the notes to
    // point at.
    c.definitionFile = 1;
    c.definitionLine = 7;
    // Makes the member g(int), so that the definition "g() const" below matches neither its
    // parameters nor its constness.
    AddFunction(c, "g").type.modifiers[0].parameters.resize(1);
    c.children.back().type.modifiers[0].parameters[0].type = MakeFundamentalType(KindInt);

    ParseUnit("\nvoid C::g() const {}\nint C::n;");
    ASSERT_EQ(Delivery.size(), 2u);
    EXPECT_EQ(Delivery[0].code, 32);
    EXPECT_EQ(Delivery[0].lines[0], "'g':该函数在'C'中并没有重载为(void)const");
    EXPECT_EQ(Delivery[0].lines[1], "请参看'C'的定义。");
    EXPECT_EQ(Delivery[0].lineNumbers[0], 2);
    EXPECT_EQ(Delivery[0].lineNumbers[1], 7);
    EXPECT_EQ(Delivery[1].code, 7);
    EXPECT_EQ(Delivery[1].lines[0], "'n'不是'C'的成员。");
    EXPECT_EQ(Delivery[1].lineNumbers[1], 7);
    // Neither refused definition may add a member to the class.
    EXPECT_EQ(c.children.size(), 1u);
}

TEST_F(DeclarationStatementTest, MembersOfOtherScopes) {
    SymbolRecord& c = AddClass(GlobalSpace, "C");
    c.definitionFile = 1;
    c.definitionLine = 9;
    AddVariable(c, "n").definitionFile = 1;
    c.children.back().definitionLine = 8;
    SymbolRecord& d = AddClass(GlobalSpace, "D");

    ParseUnit("int C::n;");
    ASSERT_EQ(Delivery.size(), 1u);
    EXPECT_EQ(Delivery[0].code, 25);
    EXPECT_EQ(Delivery[0].lines[0], "'n'不是'C'的静态成员。");
    EXPECT_EQ(Delivery[0].lineNumbers[1], 8);

    Delivery.clear();
    // Within another class the definition is refused for its place alone: code 23 comes without a
    // note, and neither class gains a member.
    ParseUnit("int C::n;", &d);
    ASSERT_EQ(Delivery.size(), 1u);
    EXPECT_EQ(Delivery[0].code, 23);
    EXPECT_EQ(Delivery[0].lines.size(), 1u);
    EXPECT_EQ(c.children.size(), 1u);
    EXPECT_TRUE(d.children.empty());
}

// Unlike at namespace level, a member function may not be declared twice, even without a body. The
// remaining cases pair a specifier or "= 0" with a kind of member that does not allow it.
TEST_F(DeclarationStatementTest, ClassMemberRules) {
    struct Case {
        const char* text;
        int32_t code;
        const char* line1;
    } cases[] = {
        {"void f(); void f();", 30, "'f':与该函数同名且参数相同的函数已存在。"},
        {"int a[];", 33, "'a':数组定义必须指定大小。"},
        {"static C();", 176, "'C'是构造函数，不能使用static修饰。"},
        {"static ~C();", 177, "'~C'是析构函数，不能使用static修饰。"},
        {"virtual C();", 18, "'C'是构造函数，不能使用virtual修饰。"},
        {"explicit void f();", 17, "'f'不是构造函数，不能使用explicit修饰。"},
        {"virtual inline int x;", 20, "'x'是变量，不能使用inline修饰。"},
        {"mutable void f();", 280, "'f'是函数，不能使用mutable修饰。"},
        {"virtual void f() = 1;", 69, "'='后面必须是常整数'0'。"},
        {"void f() = 0;", 68, "'='只能用于虚函数。"},
        {"virtual ~C() = 0;", 272, "'~C':析构函数不能为纯虚函数。"},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        Delivery.clear();
        // The class has to be made after the reset, which would otherwise remove it.
        SymbolRecord& cls = AddClass(GlobalSpace, "C");
        EXPECT_EQ(ParseUnit(c.text, &cls), ParseEnd) << c.text;
        ASSERT_EQ(Delivery.size(), 1u) << c.text;
        EXPECT_EQ(Delivery[0].code, c.code) << c.text;
        EXPECT_EQ(Delivery[0].lines[0], c.line1) << c.text;
    }
}

// Bodies inside a class are only collected, not compiled: "m" is no member of C and still gives no
// error. The inner braces in g check that collecting stops at the matching brace, so that n is
// read as a member again.
TEST_F(DeclarationStatementTest, PureVirtualAndMembersDefinedInTheirClass) {
    SymbolRecord& cls = AddClass(GlobalSpace, "C");
    EXPECT_EQ(ParseUnit("virtual void f() = 0;\nint g(int a) { return { a }; }\n"
                        "C() : m(1) {}\nint n;",
                        &cls),
              ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    EXPECT_EQ(Tree(cls), (std::vector<std::string>{
                             "void _cdecl f(void) | kind 2 flags 0x802 state 0",
                             "int _cdecl g(int) | kind 2 flags 0x8 state 1",
                             "void _cdecl C(void) | kind 2 flags 0x8 state 1",
                             "int n | kind 2 flags 0x0 state 1"}));
    auto it = std::next(cls.children.begin());
    EXPECT_EQ(Texts(it->savedTokens),
              (std::vector<std::string>{"{", "return", "{", "a", "}", ";", "}"}));
    // No code has been placed for g yet, which its address shows as -1.
    EXPECT_EQ(it->address, -1);
    ++it;
    // For a constructor the saved tokens start at the colon, so the initialisers are kept together
    // with the body.
    EXPECT_EQ(Texts(it->savedTokens),
              (std::vector<std::string>{":", "m", "(", "1", ")", "{", "}"}));
}

TEST_F(DeclarationStatementTest, NamespaceDefinitionIsHandedOnOnceAndEndsTheStatement) {
    // Fed by hand instead of through ParseUnit, so that exactly one declaration is read and the
    // remaining input can be looked at.
    Feed("void f() { { int a; } } int y;");
    EXPECT_EQ(ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0),
              ParseParsed);
    ASSERT_EQ(GlobalSpace.children.size(), 1u);
    EXPECT_EQ(GlobalSpace.children.front().state, 1u);
    // The body was compiled on the spot, so no tokens are kept for later. A member defined in its
    // class keeps them instead.
    EXPECT_TRUE(GlobalSpace.children.front().savedTokens.empty());
    EXPECT_EQ(NextText(), "int");  // no ";" was read after the body
}

TEST_F(DeclarationStatementTest, MainRules) {
    ParseUnit("int main(int c, char** v) {}");
    ASSERT_NE(CurrentCompile.MainFunctionSymbol, nullptr);
    EXPECT_EQ(CurrentCompile.MainFunctionSymbol, &GlobalSpace.children.front());
    // main receives C linkage without asking for it, and as a definition it is also marked as
    // reached.
    EXPECT_EQ(CurrentCompile.MainFunctionSymbol->flags, FlagCLinkage | FlagReached);

    ResetCoreTables();
    // The old value points at a record that the reset has just dropped.
    CurrentCompile.MainFunctionSymbol = nullptr;
    ParseUnit("int _stdcall main();");
    ASSERT_EQ(Delivery.size(), 1u);
    EXPECT_EQ(Delivery[0].code, 197);
    EXPECT_EQ(Delivery[0].lines[0], "'main'函数必须使用_cdecl调用约定。");
    EXPECT_EQ(Delivery[0].columns[0], 13);
    // A refused main is neither remembered as the program's main nor entered in the tree.
    EXPECT_EQ(CurrentCompile.MainFunctionSymbol, nullptr);
    EXPECT_TRUE(GlobalSpace.children.empty());

    // main inside a namespace is an ordinary function.
    ResetCoreTables();
    SymbolRecord& n = Add(GlobalSpace, SymNamespace, "N");
    ParseUnit("int main();", &n);
    EXPECT_EQ(CurrentCompile.MainFunctionSymbol, nullptr);
    EXPECT_EQ(n.children.front().flags, 0u);

    // So is a member function named main defined at namespace level.
    ResetCoreTables();
    SymbolRecord& c = AddClass(GlobalSpace, "C");
    // The member uses the calling convention that was refused with 197 above, so silence here
    // proves that the rules for main were not applied.
    SymbolRecord& member = AddFunction(c, "main", AccessPublic, CallStdcall);
    Delivery.clear();
    ParseUnit("void _stdcall C::main() {}");
    EXPECT_TRUE(Delivery.empty());
    EXPECT_EQ(CurrentCompile.MainFunctionSymbol, nullptr);
    EXPECT_EQ(member.flags & FlagCLinkage, 0u);
}

TEST_F(DeclarationStatementTest, StatementErrorsAndWhatIsGivenBack) {
    // Only the first declarator may have a body.
    ParseUnit("void f(), g() {}");
    ASSERT_EQ(Delivery.size(), 1u);
    EXPECT_EQ(Delivery[0].code, 5);
    // The message asks for ";" and not for a comma or a body, since a declarator after the first
    // can only be followed by the end of the statement here.
    EXPECT_EQ(Delivery[0].lines[0], "'{'不应该出现在此处。此处应该是一个';'");

    // Not a declaration: error 28 stored, the name given back, nothing reported.
    ResetCoreTables();
    Delivery.clear();
    Feed("x;");
    // The caller may still try the text as something else, so the error is left in the record and
    // not delivered.
    EXPECT_EQ(ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(error.code, 28u);
    EXPECT_EQ(NextText(), "x");
    EXPECT_TRUE(Delivery.empty());

    // A function with no return type and more than its function entry: 84, given back.
    Feed("*p();");
    EXPECT_GT(ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(error.code, 84u);
    EXPECT_EQ(NextText(), "*");
    EXPECT_TRUE(GlobalSpace.children.empty());
}

// A long pointer prefix is read in a loop: the declaration stands, every "*"
// is one pointer entry, and the depth guard never fires.
TEST_F(DeclarationStatementTest, LongPointerPrefixDeclaresItsVariable) {
    const size_t stars = 100000;
    char base = 0;
    // Holds an address in this frame while the unit is parsed, and is set back to 0 before the
    // checks so that the address does not outlive the frame.
    NestingGuardBase = reinterpret_cast<uintptr_t>(&base);
    ParseOutcome r = ParseUnit("int " + std::string(stars, '*') + "x;");
    NestingGuardBase = 0;
    EXPECT_EQ(r, ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    ASSERT_EQ(GlobalSpace.children.size(), 1u);
    const TypeDesc& type = GlobalSpace.children.front().type;
    // One entry per star, with none lost or merged.
    EXPECT_EQ(type.modifiers.size(), stars);
    EXPECT_TRUE(std::all_of(type.modifiers.begin(), type.modifiers.end(),
                            [](const TypeModifier& m) { return m.kind == ModPointer; }));
}

TEST_F(DeclarationStatementTest, FriendFunctionsFillTheRecordAndEnterNothing) {
    SymbolRecord& cls = AddClass(GlobalSpace, "C");
    // Passing this record turns the call into a friend declaration: the result is written here,
    // with the class as parent, instead of becoming a member.
    SymbolRecord friendRecord;
    Feed("void h(int);");
    Preprocessor.fileNames = {"unit.cpp"};
    EXPECT_EQ(ParseDeclaration(&cls, error, nullptr, nullptr, &friendRecord, nullptr, 0),
              ParseParsed);
    EXPECT_EQ(friendRecord.kind, static_cast<uint32_t>(SymVariable));
    EXPECT_EQ(friendRecord.name, "h");
    EXPECT_EQ(friendRecord.parent, &cls);
    EXPECT_EQ(Declaration(friendRecord.type, "h"), "void _cdecl h(int)");
    EXPECT_TRUE(cls.children.empty());
    // The closing ";" was read as part of the declaration.
    EXPECT_EQ(NextText(), "<end>");

    struct Case {
        const char* text;
        int32_t code;
        const char* line1;
    } cases[] = {
        {"inline void h();", 172, "友元函数不能使用'inline'修饰。"},
        {"int v;", 171, "'v':变量不能做为友元。"},
        {"void h() {}", 5, "'{'不应该出现在此处。此处应该是一个';'"},
    };
    for (const Case& c : cases) {
        Delivery.clear();
        SymbolRecord fresh;
        // Set to a real kind beforehand, so that the 0 checked below shows that a refused friend
        // clears the record.
        fresh.kind = SymVariable;
        Feed(c.text);
        Preprocessor.fileNames = {"unit.cpp"};
        // The refusals may end with different outcomes; what matters is that none of them stops
        // the compile.
        EXPECT_NE(ParseDeclaration(&cls, error, nullptr, nullptr, &fresh, nullptr, 0), ParseStop)
            << c.text;
        ASSERT_EQ(Delivery.size(), 1u) << c.text;
        EXPECT_EQ(Delivery[0].code, c.code) << c.text;
        EXPECT_EQ(Delivery[0].lines[0], c.line1) << c.text;
        EXPECT_EQ(fresh.kind, 0u) << c.text;
        EXPECT_TRUE(cls.children.empty()) << c.text;
    }
}

TEST_F(DeclarationStatementTest, TemplateInstanceModeGivesErrorsBackAndPopsItsParameters) {
    // The stack will hold the address of this local list, so a parse that did not pop it would
    // leave a pointer to a dead object behind.
    std::list<SymbolRecord> parameters;
    SymbolRecord& instance = Add(GlobalSpace, SymVariable, "f");
    // Not the usual access, to show that filling the record from the parsed text leaves it
    // unchanged.
    instance.access = AccessProtected;

    TemplateParameterStack.push_back(&parameters);
    Feed("void f() = 0;");
    // The outcome equals the six tokens "void f ( ) = 0" that were read before the ";". Code 68 is
    // the same as for a class member, but here it stays in error for the caller and is not
    // delivered.
    EXPECT_EQ(ParseDeclaration(&GlobalSpace, error, nullptr, nullptr, nullptr, &instance, 0), 6);
    EXPECT_EQ(error.code, 68u);
    EXPECT_TRUE(Delivery.empty());
    EXPECT_TRUE(TemplateParameterStack.empty());
    EXPECT_EQ(NextText(), "void");

    // The failed parse popped the list, so it is pushed again for the one that succeeds; both ways
    // out must leave the stack empty.
    TemplateParameterStack.push_back(&parameters);
    Feed("int f(int a) {}");
    EXPECT_EQ(ParseDeclaration(&GlobalSpace, error, nullptr, nullptr, nullptr, &instance, 0),
              ParseParsed);
    EXPECT_TRUE(TemplateParameterStack.empty());
    EXPECT_EQ(Declaration(instance.type, "f"), "int _cdecl f(int)");
    EXPECT_EQ(instance.flags, FlagInline);
    EXPECT_EQ(instance.state, 1u);
    EXPECT_EQ(instance.access, static_cast<uint32_t>(AccessProtected));
    // The definition filled the record that was passed in, so no second f appears beside it.
    EXPECT_EQ(GlobalSpace.children.size(), 1u);
}

}  // namespace
