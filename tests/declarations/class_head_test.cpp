// Class heads: forward declarations and definitions, the records they make
// and where, definition markers on backtracking, anonymous classes and their
// members, nested classes parsed on first use, local classes, and the
// refusals of names that cannot be defined.
#include <list>

#include "class_fixture.h"
#include "core/definition_markers.h"
#include "core/type_queries.h"
#include "parser/declarations/class_parser.h"

using namespace trees;

namespace {

// Each row is compared as whole lines, so a missing, extra or misplaced record fails too. State is
// 1 for a class whose body was read and 0 for one only announced. In the last row C stands at
// global scope but carries access 1, while B and D have 0.
TEST_F(ClassParserTest, ForwardDeclarationsAndDefinitionsLeaveTheirRecords) {
    struct Case {
        const char* text;
        std::vector<std::string> members;
    } cases[] = {
        {"class A; class A { };", {"A kind 3 access 0 state 1"}},
        {"class A; struct B; union U;",
         {"A kind 3 access 0 state 0", "B kind 3 access 0 state 0", "U kind 3 access 0 state 0"}},
        {"struct S { int a; } s; class S t;",
         {"S kind 3 access 0 state 1", "s kind 2 access 0 state 1", "t kind 2 access 0 state 1"}},
        {"class B {}; class D { class B; class C; };",
         {"B kind 3 access 0 state 1", "D kind 3 access 0 state 1", "C kind 3 access 1 state 0"}},
    };
    for (const Case& c : cases) {
        // Without the reset the A, B and S of earlier rows would still be in GlobalSpace and would
        // change both the lookups and the list of members.
        ResetCoreTables();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        EXPECT_EQ(Members(GlobalSpace), c.members) << c.text;
    }
    // The loop does not clear Delivery, so this one check after it stands for all the rows.
    EXPECT_TRUE(Delivery.empty());
    // Inside D, "class B;" found the outer B and "class C;" declared C outside D.
    EXPECT_TRUE(Child(GlobalSpace, "D")->children.empty());
}

// The three classes share one line of text, which is why the same definitionLine of 1 is expected
// for each; only the class key differs between them.
TEST_F(ClassParserTest, ClassKeysSetDefaultAccessAndTheUnionFlag) {
    ParseUnit("class C { int a; }; struct S { int a; }; union U { int a; };");
    EXPECT_TRUE(Delivery.empty());
    struct Expect {
        const char* name;
        uint32_t memberAccess;
        uint32_t unionFlag;
    } expected[] = {{"C", AccessPrivate, 0}, {"S", AccessPublic, 0}, {"U", AccessPublic, 1}};
    for (const Expect& e : expected) {
        SymbolRecord* cls = Child(GlobalSpace, e.name);
        ASSERT_NE(cls, nullptr) << e.name;
        EXPECT_EQ(cls->unionFlag, e.unionFlag) << e.name;
        EXPECT_EQ(Child(*cls, "a")->access, e.memberAccess) << e.name;
        EXPECT_EQ(cls->definitionLine, 1) << e.name;
    }
}

// The refusal of a head as the host sees it: the outcome, then both lines.
TEST_F(ClassParserTest, HeadRefusalsPointAtTheEarlierRecord) {
    struct Case {
        const char* text;
        ParseOutcome (*parse)(SymbolRecord*, ErrorRecord&);
        ParseOutcome outcome;
        std::vector<std::string> lines;
    } cases[] = {
        {"class A { };\nclass A { };", ParseClassDefinitionStatement, 2,
         {"'A':同名的符号已经存在。", "请参看该符号的定义。"}},
        {"int A;\nclass A;", ParseClassDeclaration, 2, {"'A'不是一个类。", "请参看'A'的定义。"}},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        // The row later asserts exactly one delivery, so the one from the row before must be gone.
        Delivery.clear();
        FeedUnit(c.text);
        ErrorRecord first;
        EXPECT_EQ(ParseClassDefinitionStatement(&GlobalSpace, first) == ParseParsed ||
                      ParseDeclaration(&GlobalSpace, first, nullptr, nullptr, nullptr, nullptr,
                                       0) == ParseParsed,
                  true)
            << c.text;
        EXPECT_EQ(c.parse(&GlobalSpace, error), c.outcome) << c.text;
        // False means the host lets parsing go on; in ParseDeclarations a true result ends the
        // unit with ParseStop.
        EXPECT_FALSE(ReportDiagnostic(error));
        ASSERT_EQ(Delivery.size(), 1u) << c.text;
        const Delivered& d = Delivery[0];
        EXPECT_EQ(d.lines, c.lines) << c.text;
        EXPECT_EQ(d.lineNumbers, (std::vector<int32_t>{2, 1})) << c.text;
        EXPECT_EQ(d.columns, (std::vector<int32_t>{6, -1})) << c.text;
        EXPECT_EQ(GlobalSpace.children.size(), 1u) << c.text;
        // The refused head must be back in the input, so that another alternative or the recovery
        // can start at its class key.
        EXPECT_EQ(NextText(), "class") << c.text;
    }
}

// The name takes the counter's value before the increment, as eight upper-case hex digits: 0x2A
// gives 0000002A and leaves 0x2B. The class comes first among the children because it is recorded
// before x.
TEST_F(ClassParserTest, AnonymousClassIsNamedByTheCounter) {
    AnonymousNameCounter = 0x2A;
    EXPECT_EQ(ParseUnit("struct { int a; } x;"), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    EXPECT_EQ(AnonymousNameCounter, 0x2Bu);
    SymbolRecord& anon = GlobalSpace.children.front();
    EXPECT_EQ(anon.name, "`無名類_0000002A");
    EXPECT_EQ(anon.state, 1u);
    SymbolRecord* x = Child(GlobalSpace, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(GetClassOfType(x->type), &anon);
}

// The statement parser reads the whole class and then fails on "a", where it needs a ";". The
// record made on the way stays, so a later attempt must find that record and not define A a second
// time.
TEST_F(ClassParserTest, BacktrackingMeetsTheMarkerAndYieldsTheSameClass) {
    FeedUnit("class A { int f(); } a;");
    EXPECT_EQ(ParseClassDefinitionStatement(&GlobalSpace, error), 2);  // the marker, "a"
    EXPECT_EQ(error.code, 5u);
    ASSERT_EQ(GlobalSpace.children.size(), 1u);
    SymbolRecord* a = &GlobalSpace.children.front();
    EXPECT_EQ(a->children.size(), 1u);

    // The class's tokens came back as one marker naming it.
    std::vector<Token> scratch;
    Token* marker = NextParserToken(scratch);
    ASSERT_NE(marker, nullptr);
    // The text is an eight-character prefix, then 'C', then the part that leads back to the
    // record. The marker takes column 0, where the class key stood.
    EXPECT_EQ(marker->text.compare(0, 8, ClassMarkerPrefix), 0);
    EXPECT_EQ(marker->text[8], 'C');
    EXPECT_EQ(marker->column, 0);
    EXPECT_EQ(ResolveDefinitionMarker(marker->text), a);
    // The marker has to go back, since the calls below must start from it.
    UnreadTokens(1, marker);

    // Repeating the attempt gives the same outcome from the marker alone. Reading the body again
    // would run into the A that is already defined.
    EXPECT_EQ(ParseClassDefinitionStatement(&GlobalSpace, error), 2);
    SymbolRecord* again = nullptr;
    consumed.clear();
    // Called directly, the class parser stops after the class and does not ask for a ";", so it
    // succeeds and yields the record found through the marker.
    EXPECT_EQ(ParseClassDefinition(&GlobalSpace, error, &again, consumed, nullptr), ParseParsed);
    EXPECT_EQ(again, a);
    // Puts back everything recorded from index 0 on, here the marker, so that the declaration can
    // take it as the type of a.
    GiveBackTokensSince(consumed, 0);
    std::vector<ExprNode> statements;
    EXPECT_EQ(ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0),
              ParseParsed);
    EXPECT_TRUE(Delivery.empty());
    // Two children, the class and the variable, show that three passes over the marker added no
    // second class.
    EXPECT_EQ(GlobalSpace.children.size(), 2u);
    EXPECT_EQ(GetClassOfType(Child(GlobalSpace, "a")->type), a);
}

// A non-null last argument names an existing record to fill in. The caller pushes the parameter
// list and ParseClassDefinition pops it, on success and on failure alike, so each call here needs
// its own push.
TEST_F(ClassParserTest, TemplateInstanceIsDefinedInPlaceAndItsParametersPopped) {
    SymbolRecord& b = AddClass(GlobalSpace, "B", 4);
    SymbolRecord& instance = Add(GlobalSpace, SymClass, "Vec");
    std::list<SymbolRecord> parameters;

    TemplateParameterStack.push_back(&parameters);
    FeedUnit("class Vec : B { int x; }");
    SymbolRecord* record = nullptr;
    EXPECT_EQ(ParseClassDefinition(&GlobalSpace, error, &record, consumed, &instance),
              ParseParsed);
    EXPECT_EQ(record, &instance);
    EXPECT_TRUE(TemplateParameterStack.empty());
    EXPECT_EQ(instance.state, 1u);
    ASSERT_EQ(instance.bases.size(), 1u);
    EXPECT_EQ(instance.bases[0].baseClass, &b);
    EXPECT_NE(Child(instance, "x"), nullptr);
    // Still only B and Vec: the body went into the given record and no new class was added.
    EXPECT_EQ(GlobalSpace.children.size(), 2u);

    // The marker left behind, and a failing head, pop the parameters too.
    ASSERT_EQ(consumed.size(), 1u);
    GiveBackTokensSince(consumed, 0);
    TemplateParameterStack.push_back(&parameters);
    EXPECT_EQ(ParseClassDefinition(&GlobalSpace, error, &record, consumed, &instance),
              ParseParsed);
    EXPECT_EQ(record, &instance);
    EXPECT_TRUE(TemplateParameterStack.empty());

    TemplateParameterStack.push_back(&parameters);
    FeedUnit("class Vec ;");
    consumed.clear();
    EXPECT_EQ(ParseClassDefinition(&GlobalSpace, error, &record, consumed, &instance), 2);
    EXPECT_EQ(error.code, 5u);
    EXPECT_EQ(error.secondText, "{");
    EXPECT_TRUE(TemplateParameterStack.empty());
    EXPECT_TRUE(Delivery.empty());
}

// Each scope makes the name clash in its own way: A inside A itself gives 41, and B inside a class
// derived from B gives 45. Column 7 is the name after "struct ", counted from 0.
TEST_F(ClassParserTest, DefinitionNamedAfterItsClassOrABaseIsRefused) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b);
    struct Case {
        SymbolRecord* scope;
        const char* text;
        uint32_t code;
    } cases[] = {{&a, "struct A {}", 41}, {&d, "struct B {}", 45}};
    for (const Case& c : cases) {
        FeedUnit(c.text);
        SymbolRecord* record = nullptr;
        EXPECT_EQ(ParseClassDefinition(c.scope, error, &record, consumed, nullptr), 2) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.column, 7u) << c.text;
        EXPECT_TRUE(consumed.empty()) << c.text;
        EXPECT_EQ(NextText(), "struct") << c.text;
    }
    // A refused definition must leave no half-made record in the scope.
    EXPECT_TRUE(a.children.empty());
    EXPECT_TRUE(d.children.empty());
}

TEST_F(ClassParserTest, HeadErrorsAreGivenBackWithTheirCounts) {
    FeedUnit("class A");
    SymbolRecord* unfinished = nullptr;
    // Input that runs out inside the head gives ParseEnd, not a positive outcome, so the
    // declaration loop returns at once and reports no syntax error.
    EXPECT_EQ(ParseClassDefinition(&GlobalSpace, error, &unfinished, consumed, nullptr), ParseEnd);

    // Without a class key the outcome is 1; once the key is accepted it is 2. The declaration loop
    // hands these numbers to KeepFurthestError to choose which alternative's error to report.
    struct Case {
        const char* text;
        ParseOutcome outcome;
        uint32_t code;
        const char* firstText;
    } cases[] = {
        {"enum E {}", 1, 1, "enum"},
        {"class 1 {}", 2, 3, "1"},
        {"class A ;", 2, 5, ";"},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        FeedUnit(c.text);
        // Cleared so that a code or text left by the row before cannot satisfy the checks.
        error = ErrorRecord();
        SymbolRecord* record = nullptr;
        EXPECT_EQ(ParseClassDefinition(&GlobalSpace, error, &record, consumed, nullptr),
                  c.outcome)
            << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.firstText, c.firstText) << c.text;
        if (c.outcome > 0) {
            EXPECT_TRUE(GlobalSpace.children.empty()) << c.text;
        }
    }
}

TEST_F(ClassParserTest, NestedClassIsParsedWhenFirstNeeded) {
    EXPECT_EQ(ParseUnit("struct O {\n struct I : O { int a; static I(); };\n};"), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord* inner = Child(*Child(GlobalSpace, "O"), "I");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->state, 0u);
    EXPECT_EQ(Texts(inner->savedTokens),
              (std::vector<std::string>{":", "O", "{", "int", "a", ";", "static", "I", "(", ")",
                                        ";", "}"}));
    // First use parses it: its error is reported now, from the saved tokens.
    EXPECT_FALSE(EnsureClassInstantiated(inner));
    EXPECT_EQ(inner->state, 1u);
    ASSERT_EQ(Codes(), std::vector<int32_t>{176});
    EXPECT_EQ(Delivery[0].lineNumbers[0], 2);
    // The error does not undo the class: the base and the member a are there, and the state is
    // already 1.
    ASSERT_EQ(inner->bases.size(), 1u);
    EXPECT_NE(Child(*inner, "a"), nullptr);
}

// Unlike a nested class, L has state 1 without a call to EnsureClassInstantiated. "L l;" in the
// same text uses it straight away.
TEST_F(ClassParserTest, LocalClassIsDefinedInItsBlockAtOnce) {
    SymbolRecord& block = Add(GlobalSpace, SymBlock, "`無名符號_00000001");
    EXPECT_EQ(ParseUnit("struct L { int a; }; L l;", &block), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord* local = Child(block, "L");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->state, 1u);
    EXPECT_EQ(local->parent, &block);
    EXPECT_NE(Child(*local, "a"), nullptr);
}

TEST_F(ClassParserTest, AnonymousMembersBecomeMembersOfTheEnclosingClass) {
    EXPECT_EQ(ParseUnit("struct O { int x; union { int a; char b; }; int y; };"), ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& o = *Child(GlobalSpace, "O");
    std::vector<std::string> names;
    // The filter keeps other kinds of children, such as classes, out of the list. The order shows
    // that a and b land between x and y, where the union was written.
    for (const SymbolRecord& r : o.children)
        if (r.kind == SymVariable) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "a", "b", "y"}));
    EXPECT_EQ(Child(o, "a")->parent, &o);
    EXPECT_EQ(Child(o, "b")->parent, &o);
}

// An enclosing struct has its size rounded up to a multiple of 4 and added to each offset: size 5
// becomes 8, so a and b go to 8 and the new size is 8 + 4 = 12. A union adds nothing and takes the
// larger size: 2 and 4 give 4, 8 and 4 give 8.
TEST_F(ClassParserTest, HoistedMembersAreOffsetByTheEnclosingSize) {
    struct Case {
        uint32_t scopeUnion;
        int32_t scopeSize;
        uint32_t slots;       // the anonymous class's slot count
        int32_t anonSize;
        int32_t offsetA, offsetB, size;
    } cases[] = {
        {0, 4, 0, 4, 4, 4, 8},    // struct O { int x; union { int a; char b; }; }
        {0, 5, 0, 4, 8, 8, 12},   // the enclosing size is rounded up first
        {1, 2, 0, 4, 0, 0, 4},    // into a union: offsets kept, the larger size
        {1, 8, 0, 4, 0, 0, 8},
        {0, 0, 1, 8, 0, 0, 8},    // a table pointer of the anonymous class stays behind
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        SymbolRecord& scope = AddClass(GlobalSpace, "O", c.scopeSize);
        scope.unionFlag = c.scopeUnion;
        SymbolRecord& anon = AddClass(scope, "`無名類_00000001", c.anonSize);
        anon.unionFlag = 1;
        anon.slotCount = c.slots;
        // With a slot the members start at 4, behind the table pointer. Hoisting takes those 4
        // bytes off the offsets, giving 0, but the size still grows by the full 8.
        int32_t start = c.slots ? 4 : 0;
        Add(anon, SymVariable, "a").address = start;
        Add(anon, SymVariable, "b").address = start;
        // A nested class is added to prove that it stays behind; it is the one child left in anon
        // below.
        Add(anon, SymClass, "Nested");
        HoistAnonymousMembers(anon, scope);
        ASSERT_NE(Child(scope, "a"), nullptr);
        EXPECT_EQ(Child(scope, "a")->address, c.offsetA);
        EXPECT_EQ(Child(scope, "b")->address, c.offsetB);
        // For a class record address holds the size, while for a member variable it holds the
        // offset.
        EXPECT_EQ(scope.address, c.size);
        // Only variables and functions move; the anonymous class forgets them.
        EXPECT_EQ(anon.children.size(), 1u);
        EXPECT_EQ(Child(anon, "a"), nullptr);
        EXPECT_EQ(scope.children.back().name, "b");
    }
}

}  // namespace
