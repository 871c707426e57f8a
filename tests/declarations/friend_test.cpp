// Friend declarations: the records they leave, resolution at once or later,
// what a friend is granted, and the errors reported after "friend".
#include "class_fixture.h"
#include "core/class_relations.h"
#include "core/param_desc.h"
#include "parser/declarations/class_parser.h"

using namespace trees;

namespace {

// Parses classes with friend declarations and inspects the records left in the class's friends
// list. A record either points at its symbol at once or keeps a kind, a name, a scope and, for
// functions, the parameters, until the symbol can be found. ResolveFriendRecord and
// CheckMemberAccess complete such a record later, so several tests parse the class first, then the
// missing declaration, and ask for access last. The symbol tables carry over from one ParseUnit
// call to the next within a test; the error table resets them itself.
TEST_F(ClassParserTest, FriendClassNotYetDeclaredStaysUnresolved) {
    SymbolRecord& n = Add(GlobalSpace, SymNamespace, "N");
    EXPECT_EQ(ParseUnit("class C { struct I { friend class B; }; I i; friend class C; };", &n),
              ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& c = *Child(n, "C");
    SymbolRecord& inner = *Child(c, "I");
    ASSERT_EQ(inner.friends.size(), 1u);
    const FriendRecord& f = inner.friends[0];
    EXPECT_EQ(f.resolved, nullptr);
    EXPECT_EQ(f.kind, 0u);
    EXPECT_EQ(f.name, "B");
    EXPECT_EQ(f.scope, &n);  // the nearest scope that is not a class
    // Naming an unknown class as a friend declares nothing, neither in N nor in the global space.
    EXPECT_EQ(Child(n, "B"), nullptr);
    EXPECT_EQ(Child(GlobalSpace, "B"), nullptr);
    ASSERT_EQ(c.friends.size(), 1u);
    // C is already known inside its own body, so this record resolves at once and needs no name.
    EXPECT_EQ(c.friends[0].resolved, &c);
    EXPECT_TRUE(c.friends[0].name.empty());

    // Declared later, it is found when the record is resolved.
    EXPECT_EQ(ParseUnit("class B;", &n), ParseEnd);
    // Resolving a copy leaves the stored record as it was parsed. The reference f is still used
    // after B was added to N, so records must not move when a sibling is added.
    FriendRecord later = f;
    ResolveFriendRecord(later);
    EXPECT_EQ(later.resolved, Child(n, "B"));
}

TEST_F(ClassParserTest, FriendClassDeclaredLaterIsGrantedAccess) {
    EXPECT_EQ(ParseUnit("class C { int x; friend class F; };\n"
                        "class F { void g(); }; class G { void g(); };"),
              ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& c = *Child(GlobalSpace, "C");
    SymbolRecord* x = Child(c, "x");
    EXPECT_TRUE(CheckMemberAccess(&c, x, {}, Child(*Child(GlobalSpace, "F"), "g")));
    // Checked after the access call on purpose, since that call may be what fills in the pointer.
    EXPECT_EQ(c.friends[0].resolved, Child(GlobalSpace, "F"));
    EXPECT_FALSE(CheckMemberAccess(&c, x, {}, Child(*Child(GlobalSpace, "G"), "g")));
    EXPECT_FALSE(CheckMemberAccess(&c, x, {}, &GlobalSpace));
}

TEST_F(ClassParserTest, FriendFunctionResolvesToTheMatchingOverload) {
    EXPECT_EQ(ParseUnit("void f(double); void f(int); class C { friend void f(int); };"),
              ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& c = *Child(GlobalSpace, "C");
    ASSERT_EQ(c.friends.size(), 1u);
    // Once resolved, the record identifies the function by its pointer, so the name and the
    // parameters are empty. The friend does not become a member of C either.
    const FriendRecord& f = c.friends[0];
    ASSERT_NE(f.resolved, nullptr);
    EXPECT_EQ(Declaration(f.resolved->type, "f"), "void _cdecl f(int)");
    EXPECT_TRUE(f.name.empty());
    EXPECT_TRUE(f.functionModifier.parameters.empty());
    EXPECT_TRUE(c.children.empty());
}

TEST_F(ClassParserTest, FriendFunctionDeclaredLaterIsResolvedByTheAccessCheck) {
    EXPECT_EQ(ParseUnit("void f(double); class C { int x; friend void f(int); };"), ParseEnd);
    SymbolRecord& c = *Child(GlobalSpace, "C");
    ASSERT_EQ(c.friends.size(), 1u);
    // f(double) is visible but does not match, so the record stays open and keeps the
    // one-parameter signature to be matched later.
    EXPECT_EQ(c.friends[0].resolved, nullptr);
    EXPECT_EQ(c.friends[0].kind, 1u);
    EXPECT_EQ(c.friends[0].scope, &GlobalSpace);
    EXPECT_EQ(c.friends[0].functionModifier.parameters.size(), 1u);

    EXPECT_EQ(ParseUnit("void f(int); void g(int);"), ParseEnd);
    SymbolRecord* x = Child(c, "x");
    // The overloads come in order of declaration: fs[0] is f(double) and fs[1] is f(int). Sharing
    // the friend's name is not enough, so fs[0] must still be denied access.
    std::vector<SymbolRecord*> fs = SameNamedRecordsFrom(*Child(GlobalSpace, "f"));
    ASSERT_EQ(fs.size(), 2u);
    EXPECT_TRUE(CheckMemberAccess(&c, x, {}, fs[1]));
    EXPECT_EQ(c.friends[0].resolved, fs[1]);
    EXPECT_FALSE(CheckMemberAccess(&c, x, {}, fs[0]));
    EXPECT_FALSE(CheckMemberAccess(&c, x, {}, Child(GlobalSpace, "g")));
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(ClassParserTest, QualifiedConstFriendMatchesOnlyTheConstMember) {
    EXPECT_EQ(ParseUnit("class A { void g(); void g() const; };\n"
                        "class C { friend void A::g() const; friend void A::g(); };"),
              ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord& a = *Child(GlobalSpace, "A");
    // gs[0] is the plain g and gs[1] the const one. The friends name them in the opposite order,
    // so a match by position or by name alone would fail here.
    std::vector<SymbolRecord*> gs = SameNamedRecordsFrom(*Child(a, "g"));
    ASSERT_EQ(gs.size(), 2u);
    SymbolRecord& c = *Child(GlobalSpace, "C");
    ASSERT_EQ(c.friends.size(), 2u);
    EXPECT_EQ(c.friends[0].scope, &a);
    EXPECT_EQ(c.friends[0].resolved, gs[1]);
    EXPECT_EQ(c.friends[1].resolved, gs[0]);
}

TEST_F(ClassParserTest, FriendErrorsAreReportedAfterTheKeyword) {
    struct Case {
        const char* text;
        int32_t code;
        std::string line;
    } cases[] = {
        {"class C { friend class B 1; int y; };", 5, "'1'不应该出现在此处。此处应该是一个';'"},
        {"class C { friend 1; int y; };", 1, "'1'不应该出现在此处。"},
        {"class C { friend int v; int y; };", 171, "'v':变量不能做为友元。"},
    };
    for (const Case& c : cases) {
        // Each row defines class C again, so the tables and the deliveries of the previous row
        // must go first.
        ResetCoreTables();
        Delivery.clear();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        ASSERT_EQ(Delivery.size(), 1u) << c.text;
        EXPECT_EQ(Delivery[0].code, c.code) << c.text;
        EXPECT_EQ(Delivery[0].lines[0], c.line) << c.text;
        SymbolRecord& cls = *Child(GlobalSpace, "C");
        // A refused friend leaves no record, even in the first row, where the class name B had
        // already been read.
        EXPECT_TRUE(cls.friends.empty()) << c.text;
        EXPECT_NE(Child(cls, "y"), nullptr) << c.text;  // the body went on
    }
}

TEST_F(ClassParserTest, InitFriendRecordEmptiesOnlyTheNameAndLists) {
    SymbolRecord cls;
    FriendRecord f;
    f.resolved = &cls;
    f.kind = 1;
    f.name = "f";
    f.scope = &cls;
    f.functionModifier.parameters.resize(2);
    f.functionModifier.memberPath.push_back(&cls);
    f.functionModifier.argument.word = ConstMemberFunctionBit;
    // The same object is returned after its name, parameters and member path are emptied. The
    // pointer, kind, scope and modifier word keep their old values, so a caller reusing a record
    // must set those itself.
    EXPECT_EQ(&InitFriendRecord(f), &f);
    EXPECT_TRUE(f.name.empty());
    EXPECT_TRUE(f.functionModifier.parameters.empty());
    EXPECT_TRUE(f.functionModifier.memberPath.empty());
    EXPECT_EQ(f.resolved, &cls);
    EXPECT_EQ(f.kind, 1u);
    EXPECT_EQ(f.scope, &cls);
    EXPECT_EQ(f.functionModifier.argument.word, ConstMemberFunctionBit);
}

}  // namespace
