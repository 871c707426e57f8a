// Class bodies: member access from access specifiers, access declarations
// and what CheckMemberAccess decides through them, recovery inside a body,
// and bad input: bodies cut at every token, unbalanced braces, deep nesting.
#include "class_fixture.h"
#include "core/class_relations.h"
#include "core/type_queries.h"
#include "parser/declarations/class_parser.h"

using namespace trees;

namespace {

TEST_F(ClassParserTest, AccessSpecifiersSetTheAccessOfTheMembersAfterThem) {
    EXPECT_EQ(ParseUnit("class C { int a; public: int b; protected: int c; private: int d;"
                        " public: class I { int e; }; int f; };"),
              ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& c = *Child(GlobalSpace, "C");
    EXPECT_EQ(Members(c), (std::vector<std::string>{
                              "a kind 2 access 1 state 1", "b kind 2 access 0 state 1",
                              "c kind 2 access 2 state 1", "d kind 2 access 1 state 1",
                              "I kind 3 access 0 state 0", "f kind 2 access 0 state 1"}));
    // The nested class starts from its own default; the outer one is unchanged.
    SymbolRecord& inner = *Child(c, "I");
    // This call parses the waiting body, so e does not exist before it. The false result goes with
    // success here, as the next line finds the member.
    EXPECT_FALSE(EnsureClassInstantiated(&inner));
    EXPECT_EQ(Child(inner, "e")->access, static_cast<uint32_t>(AccessPrivate));
    // The field follows the last specifier read, not the class key: C starts private, and its
    // closing "public:" leaves it public.
    EXPECT_EQ(c.defaultAccess, static_cast<uint32_t>(AccessPublic));
}

TEST_F(ClassParserTest, AccessSpecifierRefusals) {
    SymbolRecord& c = AddClass(GlobalSpace, "C");
    struct Case {
        const char* text;
        ParseOutcome outcome;
        uint32_t code;
        // For code 5 this holds the token that was expected, here the colon missing after
        // "public".
        const char* secondText;
    } cases[] = {{"public private", 2, 5, ":"}, {"friend", 1, 1, ""}, {"public", ParseEnd, 0, ""}};
    for (const Case& k : cases) {
        FeedUnit(k.text);
        // The record is shared by all rounds, and the last case expects code 0, so what "friend"
        // left behind must be wiped first.
        error = ErrorRecord();
        EXPECT_EQ(ParseAccessSpecifier(&c, error), k.outcome) << k.text;
        EXPECT_EQ(error.code, k.code) << k.text;
        EXPECT_EQ(error.secondText, k.secondText) << k.text;
    }
    EXPECT_EQ(c.defaultAccess, static_cast<uint32_t>(AccessPublic));
}

TEST_F(ClassParserTest, MemberErrorIsReportedOnceAndTheBodyGoesOn) {
    EXPECT_EQ(ParseUnit("class C { int a protected: int b; int c; };\nint z;"), ParseEnd);
    EXPECT_EQ(Delivery.size(), 1u);
    SymbolRecord& c = *Child(GlobalSpace, "C");
    EXPECT_EQ(c.state, 1u);
    // The error arises at "protected", and recovery runs to the next semicolon. That swallows the
    // specifier together with b, and parsing resumes at c.
    EXPECT_EQ(Child(c, "b"), nullptr);
    EXPECT_NE(Child(c, "c"), nullptr);
    EXPECT_NE(Child(GlobalSpace, "z"), nullptr);
}

// class B { public: void f(); int y; private: int x; };
SymbolRecord& ClassB() {
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& f = Add(b, SymVariable, "f");
    f.type = FunctionType();
    Add(b, SymVariable, "y").type = MakeFundamentalType(KindInt);
    SymbolRecord& x = Add(b, SymVariable, "x");
    x.type = MakeFundamentalType(KindInt);
    // The private member is there for the refusal of "B::x"; f and y keep the public access that
    // the access declarations need.
    x.access = AccessPrivate;
    // A function named like its class is a constructor, which "B::B" must be refused for naming.
    Add(b, SymVariable, "B").type = FunctionType();
    return b;
}

TEST_F(ClassParserTest, AccessDeclarationNamesTheBaseMemberWithItsOwnAccess) {
    SymbolRecord& b = ClassB();
    EXPECT_EQ(ParseUnit("class D : B { public: B::f; B::y; };"), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& d = *Child(GlobalSpace, "D");
    ASSERT_EQ(d.children.size(), 2u);
    SymbolRecord& f = d.children.front();
    EXPECT_EQ(f.kind, static_cast<uint32_t>(SymUsingDeclaration));
    EXPECT_EQ(f.name, "f");
    EXPECT_EQ(f.access, static_cast<uint32_t>(AccessPublic));
    // The declaration copies nothing: it is a child of D whose sectionWord points at the record in
    // B.
    EXPECT_EQ(f.sectionWord.record, Child(b, "f"));
    // The list holds the classes between D and the owner of the member, and B is a direct base.
    EXPECT_TRUE(f.recordList.empty());

    // B is a private base: y is reachable from outside only through the declaration.
    SymbolRecord* y = Child(b, "y");
    EXPECT_TRUE(CheckMemberAccess(&d, y, {}, &GlobalSpace));
    // E has the same private base but no declaration, which shows that the declaration alone
    // opened y for D.
    EXPECT_EQ(ParseUnit("class E : B { };"), ParseEnd);
    EXPECT_FALSE(CheckMemberAccess(Child(GlobalSpace, "E"), y, {}, &GlobalSpace));
}

TEST_F(ClassParserTest, AccessDeclarationThroughTwoBasesKeepsThePath) {
    SymbolRecord& b = ClassB();
    EXPECT_EQ(ParseUnit("struct M : B { };\nclass D : M { public: M::B::y; };"), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& d = *Child(GlobalSpace, "D");
    ASSERT_EQ(d.children.size(), 1u);
    EXPECT_EQ(d.children.front().sectionWord.record, Child(b, "y"));
    // Only the class in between is stored, neither D itself nor B, which owns y.
    EXPECT_EQ(d.children.front().recordList,
              (std::vector<SymbolRecord*>{Child(GlobalSpace, "M")}));
}

TEST_F(ClassParserTest, AccessDeclarationRefusals) {
    struct Case {
        const char* text;
        int32_t code;
        std::string line;
        // Counted from 0 and pointing at the name behind the "::", not at the qualifier: in "class
        // D : B { B::x; };" x is at 17.
        int32_t column;
    } cases[] = {
        {"class D : B { B::B; };", 174, "'B':不能显式调用类的构造函数或析构函数。", 17},
        {"class D : B { B::x; };", 156, "'x':不能访问类的非公有成员。", 17},
        {"class D : B { int f; B::f; };", 4, "'f':同名的符号已经存在。", 24},
        {"class D : B { B::z; };", 0, "", 0},  // not a member: the round's error, skipped
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        Delivery.clear();
        // ResetCoreTables has just emptied the global scope, so B must be built again for every
        // case.
        ClassB();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        ASSERT_EQ(Delivery.size(), 1u) << c.text;
        // For the last case the number of reports is the whole check; its code and text are left
        // open.
        if (c.code == 0) continue;
        EXPECT_EQ(Delivery[0].code, c.code) << c.text;
        EXPECT_EQ(Delivery[0].lines[0], c.line) << c.text;
        EXPECT_EQ(Delivery[0].columns[0], c.column) << c.text;
        // A refused declaration must leave no record behind. In the third case D keeps its own f,
        // so the kind is tested and not the name.
        for (const SymbolRecord& r : Child(GlobalSpace, "D")->children)
            EXPECT_NE(r.kind, static_cast<uint32_t>(SymUsingDeclaration)) << c.text;
    }
}

// A class text using every member form, cut after each of its tokens: every
// cut ends cleanly at the end of input, and so does the whole text.
TEST_F(ClassParserTest, ClassCutAtEveryTokenEndsCleanly) {
    const std::string text =
        "struct B { virtual void g(); }; class F;\n"
        "class C : public B, virtual F {\n"
        " public: int a; B::g; friend class F; friend void h(int);\n"
        " struct I : B { int i; } in; union { int u; char v; };\n"
        " int f(int x) { if (x) { return x; } return 0; }\n"
        "protected: C(); ~C(); int b : 3;\n"
        "} c;";
    const std::vector<Token> all = LexText(text);
    // Makes sure the text really was split into its many tokens; a short list would let the loop
    // pass with hardly a cut tried.
    ASSERT_GT(all.size(), 60u);
    for (size_t cut = 0; cut <= all.size(); ++cut) {
        ResetCoreTables();
        ResetDiagnostics();
        Delivery.clear();
        std::vector<Token> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut));
        // Replay replaces the parser's token source, so each round must hand the saved state back
        // through EndTokenReplay before the next one begins.
        SavedTokenReplay saved = BeginTokenReplay(part);
        Preprocessor.fileNames = {"unit.cpp"};
        // Most cuts leave broken code, so diagnostics are allowed; what counts is that the parse
        // reaches the end of input.
        EXPECT_EQ(ParseDeclarations(&GlobalSpace), ParseEnd) << cut;
        EndTokenReplay(saved);
        // A cut inside a body never meets its closing brace, so the entry must be removed on that
        // way out too. The table is keyed by record address, and the next round resets the
        // records.
        EXPECT_TRUE(ClassesBeingDefined.empty()) << cut;
        EXPECT_TRUE(TemplateParameterStack.empty()) << cut;
    }
}

// Some texts lack closing braces and others have too many. No particular messages are expected,
// only that recovery neither stops early nor leaves a class open.
TEST_F(ClassParserTest, UnbalancedBracesEndCleanly) {
    const char* const texts[] = {
        "class A { { int a; };",        "class A { int a; } } int b;",
        "class A { int f() { { }; };",  "class A : { } ;",
        "class A { class B { ; } ; ",   "struct A { } } } ;",
        "union { { { } ",               "class A { public public: int a; };",
    };
    for (const char* text : texts) {
        ResetCoreTables();
        ResetDiagnostics();
        ParseOutcome r = ParseUnit(text);
        EXPECT_EQ(r, ParseEnd) << text;
        EXPECT_TRUE(ClassesBeingDefined.empty()) << text;
    }
}

TEST_F(ClassParserTest, DeepNestingStopsWithTheDepthDiagnostic) {
    const int depth = 10000;
    std::string anonymous, named;
    // An unnamed struct with a member m needs its body at once, so each level nests the parser one
    // deeper. Every m belongs to a different struct, so the names do not clash.
    for (int i = 0; i < depth; ++i) anonymous += "struct { ";
    for (int i = 0; i < depth; ++i) anonymous += "} m; ";
    for (int i = 0; i < depth; ++i) named += "struct N" + std::to_string(i) + " { ";
    for (int i = 0; i < depth; ++i) named += "}; ";

    // The guard must be armed before the parse, since it is what turns 10000 levels into
    // diagnostic 268.
    ArmNestingGuard();
    EXPECT_EQ(ParseUnit(anonymous), ParseEnd);
    // One report is expected although thousands of levels are left unfinished, because reporting
    // stops with it.
    EXPECT_EQ(Codes(), std::vector<int32_t>{268});
    EXPECT_EQ(DiagnosticReports.ReportingStopped, 1u);
    EXPECT_TRUE(ClassesBeingDefined.empty());

    // Named classes inside classes wait for their first use: no depth at all.
    ResetCoreTables();
    // The first half ended with reporting stopped; without this reset, an empty Delivery below
    // would prove nothing.
    ResetDiagnostics();
    Delivery.clear();
    EXPECT_EQ(ParseUnit(named), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord* n1 = Child(*Child(GlobalSpace, "N0"), "N1");
    ASSERT_NE(n1, nullptr);
    // Parsing N0 records N1 but leaves its body unread, so the levels below it have not been
    // entered.
    EXPECT_EQ(n1->state, 0u);
}

}  // namespace
