// Using-directives and using-declarations: the lists they fill, the lookups
// that go through them, class-scope members of their own, and the refusals.
#include "unit_fixture.h"

#include "core/name_lookup.h"

using namespace units;
using namespace trees;

namespace {

// Feeds short sources through Compile, or hands them straight to ParseUsing, and then checks the
// tree that results, the records that name lookup returns and the reports delivered. The
// namespace-level tests start from a text that declares its own namespaces. The class-scope tests
// need a class as the current scope, so their fixture builds three classes by hand and parses one
// member at a time into the most derived one. Source has to be parsed before the tree, the reports
// or a lookup can be read, since all of them look at what the parse left in shared tables.
class UsingTest : public UnitTest {};

TEST_F(UsingTest, NamesBecomeVisibleThroughUsing) {
    struct Case {
        const char* text;
        std::vector<std::string> tree;
    } cases[] = {
        // A directive at the global space lasts; the declared types come through it.
        {"namespace A { typedef char C; } using namespace A; C c;",
         {"namespace A {", "  typedef char C;", "}", "char c;", "using namespace A;"}},
        // Inside a namespace body it lasts to the body's end, and reaches nested bodies.
        {"namespace A { typedef char C; }\n"
         "namespace N { using namespace A; namespace Inner { C x; } C y; }\n"
         "namespace N { int z; }",
         {"namespace A {", "  typedef char C;", "}", "namespace N {", "  namespace Inner {",
          "    char x;", "  }", "  char y;", "  int z;", "}"}},
        {"namespace A { namespace B { typedef short S; } } using namespace A::B; S s;",
         {"namespace A {", "  namespace B {", "    typedef short S;", "  }", "}", "short s;",
          "using namespace B;"}},
        {"namespace A { typedef long L; } using A::L; L l;",
         {"namespace A {", "  typedef long L;", "}", "long l;", "using A::L;"}},
        {"namespace A { int g; } namespace N { using A::g; } using ::A::g; using A::g;",
         {"namespace A {", "  int g;", "}", "namespace N {", "}", "using A::g;", "using A::g;"}},
        {"typedef int T; namespace N { using ::T; T t; }",
         {"typedef int T;", "namespace N {", "  int t;", "}"}},
    };
    // The cases declare namespace A again and again with different contents, and each expected
    // tree holds one case's names, so the loop relies on Compile starting from an empty global
    // space.
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.text), ParseParsed) << c.text;
        // The tree prints resolved types and puts the using entries after the members: "C c;"
        // comes back as "char c;", followed by the directive that stood before it in the source.
        EXPECT_EQ(Tree(), c.tree) << c.text;
        // The outcome alone would not prove success: the unit loop reports an error, recovers and
        // can still end with ParseParsed, so the empty report list is needed too.
        EXPECT_EQ(Reports(), std::vector<std::string>{}) << c.text;
    }
}

TEST_F(UsingTest, UnqualifiedLookupWalksOutwardsThroughTheLists) {
    Compile("namespace A { int a; } namespace B { int b; namespace C { int c; } }\n"
            "using namespace A; using namespace B; using B::C::c;");
    // Taken from the tree by direct child search, so the lookups below are compared by record
    // identity and not just by name.
    SymbolRecord* a = FindChildByName(*FindChildByName(GlobalSpace, "A"), "a");
    SymbolRecord* b = FindChildByName(*FindChildByName(GlobalSpace, "B"), "b");
    SymbolRecord& f = AddFunction(GlobalSpace, "f");
    // The block lies two levels below the global space and has no using lists filled by the
    // source, so a name is found only if the search moves outwards to the global lists.
    SymbolRecord& block = AddBlock(f);
    uint8_t ambiguous = 0;
    EXPECT_EQ(LookupName("a", &block, LookupUnqualified, nullptr, nullptr, &ambiguous), a);
    EXPECT_EQ(LookupName("b", &block, LookupUnqualified, nullptr, nullptr, &ambiguous), b);
    // The directive for B opens B's own members and not those of the nested C, so c has to arrive
    // through the using-declaration.
    SymbolRecord* c = LookupName("c", &block, LookupUnqualified, nullptr, nullptr, &ambiguous);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parent->name, "C");
    EXPECT_EQ(FindThroughUsingDirectives("b", &block, false), b);
    // The lists belong to the global space: its own members do not include them.
    EXPECT_EQ(LookupName("a", &GlobalSpace, LookupMembers, nullptr, nullptr, nullptr), nullptr);
}

// An enum's enumerators are members of its namespace: a using-directive
// brings them in with the namespace's other names.
TEST_F(UsingTest, EnumeratorsComeThroughADirective) {
    // Q gets an explicit 5 because its position alone would give 1; the check on the value can
    // then tell the two apart.
    Compile("namespace G { enum K { P, Q = 5 }; } using namespace G;");
    SymbolRecord& f = AddFunction(GlobalSpace, "f");
    SymbolRecord& block = AddBlock(f);
    uint8_t ambiguous = 0;
    const EnumeratorEntry* q = nullptr;
    // An enumerator is answered in two parts: the returned record is the enumeration K, and the
    // entry with the value comes back through the fourth argument.
    SymbolRecord* k = LookupName("Q", &block, LookupUnqualified, &q, nullptr, &ambiguous);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->name, "K");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->value, 5);
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(UsingTest, RefusalsReachTheHostWithCodeTextAndPlace) {
    struct Case {
        const char* text;
        std::vector<std::string> reports;
        std::vector<std::string> tree;
    } cases[] = {
        {"typedef int X;\nusing namespace X; int after;", {"2:16 16: 'X'不是一个名称空间。"},
         {"typedef int X;", "int after;"}},
        {"using namespace Q; int after;", {"1:16 11: 'Q'是一个无法识别的标识符。"},
         {"int after;"}},
        {"using f; int after;", {"1:6 1: 'f'不应该出现在此处。"}, {"int after;"}},
        {"namespace A { } using A::nothing;", {"1:25 7: 'nothing'不是'A'的成员。"},
         {"namespace A {", "}"}},
        {"namespace A { int g; } using namespace A int after;",
         {"1:41 5: 'int'不应该出现在此处。此处应该是一个';'"}, {"namespace A {", "  int g;", "}"}},
        {"namespace A { int g; } int g; using A::g;", {"1:39 4: 'g':同名的符号已经存在。"},
         {"namespace A {", "  int g;", "}", "int g;"}},
    };
    // A report reads "line:column code: text", with lines counted from 1 and columns from 0. In
    // "using namespace X;" on the second line the X stands at column 16, which gives "2:16", and
    // the 16 after it is the code.
    for (const Case& c : cases) {
        Compile(c.text);
        EXPECT_EQ(Reports(), c.reports) << c.text;
        // The tree shows where reading resumed. After a refused name "int after;" is still
        // declared, but where the ";" is missing both the directive and the declaration behind it
        // are lost.
        EXPECT_EQ(Tree(), c.tree) << c.text;
    }
}

TEST_F(UsingTest, QualifierOfADeclarationMustBeANamespace) {
    // The class really has a member v, so the name can be found and the kind of the qualifier is
    // the one thing left to refuse.
    AddVariable(AddClass(GlobalSpace, "K"), "v");
    FeedUnit("using K::v; int after;");
    // A refusal that ParseUsing has reported itself still returns ParseParsed, so a caller does
    // not go on to try other alternatives on the same text.
    EXPECT_EQ(ParseUsing(&GlobalSpace, error), ParseParsed);
    // The text names the qualifier K, but the place is that of the member: v stands at column 9, K
    // at 6.
    EXPECT_EQ(Reports(), std::vector<std::string>{"1:9 16: 'K'不是一个名称空间。"});
    EXPECT_TRUE(GlobalSpace.recordList.empty());
    // The refused statement was consumed with its ";", so the next token already belongs to the
    // following declaration.
    EXPECT_EQ(NextText(), "int");
}

// Class-scope using-declarations, as the class body calls them.
class ClassUsingTest : public UnitTest {
protected:
    // Builds the chain Top, B, D, with D derived from B and B from Top. Members of B are chosen so
    // that each refusal has a name to trigger it, and D is left without members.
    void SetUp() override {
        UnitTest::SetUp();
        top = &AddClass(GlobalSpace, "Top");
        topG = &AddFunction(*top, "g");
        base = &AddClass(GlobalSpace, "B");
        AddBase(*base, *top);
        f = &AddFunction(*base, "f");
        AddVariable(*base, "x", AccessPrivate);
        pf = &AddFunction(*base, "pf", AccessPrivate);
        // Bears the name of its own class, which makes it count as a constructor; the next one
        // bears the name of the class that will receive the using-declaration.
        AddFunction(*base, "B");
        AddFunction(*base, "D");
        Add(*base, SymTypedef, "T").type = MakeFundamentalType(KindInt);
        derived = &AddClass(GlobalSpace, "D", 4, AccessProtected);
        AddBase(*derived, *base);
    }
    // Parses `text` as one member of D.
    ParseOutcome Member(const std::string& text) {
        // The class is not emptied between calls, so members accepted earlier in a test are still
        // there and can clash with the new one.
        FeedUnit(text);
        return ParseUsing(derived, error);
    }

    SymbolRecord* top = nullptr;
    SymbolRecord* topG = nullptr;
    SymbolRecord* base = nullptr;
    SymbolRecord* f = nullptr;
    SymbolRecord* pf = nullptr;
    SymbolRecord* derived = nullptr;
};

TEST_F(ClassUsingTest, DeclarationBecomesAMemberThatLookupResolves) {
    ASSERT_EQ(Member("using B::f;"), ParseParsed);
    ASSERT_EQ(derived->children.size(), 1u);
    SymbolRecord& alias = derived->children.front();
    EXPECT_EQ(alias.kind, SymUsingDeclaration);
    EXPECT_EQ(alias.name, "f");
    // The declaration carries no access of its own; it takes the protected access that D was
    // created with in SetUp.
    EXPECT_EQ(alias.access, AccessProtected);
    EXPECT_EQ(alias.sectionWord.record, f);
    EXPECT_EQ(alias.definitionLine, 1);
    EXPECT_TRUE(alias.recordList.empty());

    BasePath path;
    uint8_t ambiguous = 0;
    // The two lookups differ on purpose: a member lookup stops at the using-declaration itself,
    // while an inherited lookup follows it to the function it stands for.
    EXPECT_EQ(LookupName("f", derived, LookupMembers, nullptr, nullptr, nullptr), &alias);
    EXPECT_EQ(LookupName("f", derived, LookupInherited, nullptr, &path, &ambiguous), f);
    // The path lists the classes between D and the owner of the member. B is a direct base, so
    // there are none.
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(Tree(*derived), std::vector<std::string>{"using B::f;"});
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(ClassUsingTest, MemberOfABaseFurtherDownKeepsItsPath) {
    ASSERT_EQ(Member("using B::g;"), ParseParsed);
    SymbolRecord& alias = derived->children.front();
    EXPECT_EQ(alias.sectionWord.record, topG);
    // g belongs to Top, which D reaches through B, so the alias stores B as the step in between
    // and the lookup below hands back the same path.
    EXPECT_EQ(alias.recordList, BasePath{base});
    BasePath path;
    uint8_t ambiguous = 0;
    EXPECT_EQ(LookupName("g", derived, LookupInherited, nullptr, &path, &ambiguous), topG);
    EXPECT_EQ(path, BasePath{base});

    // Refused after its ";": the member that follows is still read.
    FeedUnit("using B::Top::g; using B::f;");
    ASSERT_EQ(ParseUsing(derived, error), ParseParsed);
    EXPECT_EQ(Reports(), std::vector<std::string>{"1:14 4: 'g':同名的符号已经存在。"});
    ASSERT_EQ(ParseUsing(derived, error), ParseParsed);
    // The printed qualifier is the class that owns the member, so "using B::g;" appears as "using
    // Top::g;".
    EXPECT_EQ(Tree(*derived), (std::vector<std::string>{"using Top::g;", "using B::f;"}));
}

TEST_F(ClassUsingTest, RefusalsReachTheHostWithCodeTextAndPlace) {
    struct Case {
        const char* text;
        std::string report;
    } cases[] = {
        {"using B::B;", "1:9 174: 'B':不能显式调用类的构造函数或析构函数。"},
        {"using B::x;", "1:9 156: 'x':不能访问类的非公有成员。"},
        {"using B::T;", "1:9 87: 'T'不是'B'的成员变量或成员函数。"},
        {"using B::D;", "1:9 41: 'D':类的成员不能与本类名称相同。"},
        {"using B::none;", "1:9 7: 'none'不是'B'的成员。"},
        {"using B::f int", "1:11 5: 'int'不应该出现在此处。此处应该是一个';'"},
    };
    for (const Case& c : cases) {
        // One fixture serves the whole table, so earlier reports have to be dropped or they would
        // be compared again with the next case.
        Delivery.clear();
        Member(c.text);
        EXPECT_EQ(Reports(), std::vector<std::string>{c.report}) << c.text;
        // A refused declaration must leave no record behind; a leftover would also disturb the
        // cases after it and the count checked at the end.
        EXPECT_TRUE(derived->children.empty()) << c.text;
    }
    // A private member function is named without an access check.
    EXPECT_EQ(Member("using B::pf;"), ParseParsed);
    ASSERT_EQ(derived->children.size(), 1u);
    // x and pf are both private in B, yet only the variable is refused; the alias points at the
    // private function itself.
    EXPECT_EQ(derived->children.front().sectionWord.record, pf);
}

}  // namespace
