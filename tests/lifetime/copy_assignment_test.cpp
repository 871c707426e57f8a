// Copies and assignments of class objects part by part where no user
// function applies: compound nodes whose statements reach the target and the
// source through placeholders, each part by its own class's function when one
// accepts the source part.
#include "lifetime/lifetime_fixture.h"

namespace {

using namespace lifetime;

class CopyAssignmentTest : public LifetimeTest {};

struct Copy {
    const char* unit;                     // declares x and defines y by "X y(x);"
    std::vector<std::string> statements;  // y's construction
};

const Copy Copies[] = {
    // scalars one assignment each, in declaration order
    {"struct X { int a; char b; };\nextern X x;\nX y(x);",
     {"copy(y, x){($1.a = $2.a); ($1.b = $2.b)}"}},
    // a member's and a base's copy constructor; a class whose only constructor
    // takes an int is copied part by part
    {"struct M { M(); M(const M&); };\nstruct B { B(); B(const B&); };\nstruct I { I(int); int i; "
     "};\n"
     "struct X : B { M m; I k; };\nextern X x;\nX y(x);",
     {"copy(y, x){B::B((B)$1, &*(B const *)&(B)$2); M::M($1.m, &*(M const *)&$2.m); "
      "copy($1.k, $2.k){($1.i = $2.i)}}"}},
    // the virtual base once, before the bases, which copy no virtual base again
    {"struct V { int v; };\nstruct L : virtual V { int l; };\nstruct R : virtual V { int r; };\n"
     "struct X : L, R { };\nextern X x;\nX y(x);",
     {"vbtbl X+0@0((L)y)", "vbtbl X+1@0((R)y)",
      "copy(y, x){copy((V)(L)$1, (V)(L)$2){($1.v = $2.v)}; copy((L)$1, (L)$2){($1.l = $2.l)}; "
      "copy((R)$1, (R)$2){($1.r = $2.r)}}"}},
    // a class that is a virtual base and a plain base: each copy on its own path
    {"struct A { int a; };\nstruct L : virtual A { };\nstruct C : A { };\nstruct X : L, C { };\n"
     "extern X x;\nX y(x);",
     {"vbtbl X+0@0((L)y)",
      "copy(y, x){copy((A)(L)$1, (A)(L)$2){($1.a = $2.a)}; copy((L)$1, (L)$2){}; "
      "copy((C)$1, (C)$2){copy((A)$1, (A)$2){($1.a = $2.a)}}}"}},
    // a virtual base's copy constructor gets flag 0, a member's 1
    {"struct V { V(); V(const V&); };\nstruct M : virtual V { M(); M(const M&); };\n"
     "struct X : virtual V { M m; };\nextern X x;\nX y(x);",
     {"vbtbl X+0@0(y)", "vbtbl M+0@0(y.m)",
      "copy(y, x){V::V((V)$1, &*(V const *)&(V)$2); M::M($1.m, 1, &*(M const *)&$2.m)}"}},
    // arrays element by element (an int array too); the elements of a polymorphic
    // array member get their table pointers before the copy
    {"struct A { virtual void f(); int a; };\nstruct X { A m[2]; int n[3]; };\nextern X x;\nX "
     "y(x);",
     {"loop((A *)y.m, -, 2){vtbl A+0(*$1)}",
      "copy(y, x){loop((A *)$1.m, (A *)$2.m, 2){copy(*$1, *$2){($1.a = $2.a)}}; "
      "loop((int *)$1.n, (int *)$2.n, 3){(*$1 = *$2)}}"}},
    // a const scalar member is stored despite its const; a reference member
    // receives the source member's pointer
    // the source as written, also when it is a member, a call or a reference
    {"struct X { int a; };\nstruct S { X m; };\nextern S s;\nX y(s.m);",
     {"copy(y, s.m){($1.a = $2.a)}"}},
    {"struct X { int a; };\nX operator+(X, X);\nextern X x;\nX y(x + x);",
     {"copy(y, +(-, arg{copy($1, x){($1.a = $2.a)}}, arg{copy($1, x){($1.a = $2.a)}})){"
      "($1.a = $2.a)}"}},
    {"struct X { int a; };\nstruct S { int i; };\nextern S s;\nint& y(s.i);", {"(y = &s.i)"}},
    {"struct X { const int c; int& r; X(int&); };\nextern X x;\nX y(x);",
     {"copy(y, x){($1.c = (int)$2.c); ($1.r = $2.r)}"}},
};

TEST_F(CopyAssignmentTest, CopiesBuildEveryPartFromTheSourcePart) {
    for (const Copy& c : Copies) {
        CompileClean(c.unit);
        EXPECT_EQ(Trees(CurrentCompile.GlobalConstructorList), c.statements) << c.unit;
    }
}

// A reference is initialised by storing an address: of the source, or the
// pointer behind a source that is a reference itself.
TEST_F(CopyAssignmentTest, ReferencesReceiveAnAddress) {
    CompileClean("extern int& r; extern int& s; extern int i; extern const int k;");
    std::vector<ExprNode> statements;
    ErrorRecord error;
    ExprNode r = Object("r"), s = Object("s"), i = Object("i"), k = Object("k");
    ASSERT_TRUE(BuildConstructorCall(r, i, &error, statements, &GlobalSpace, 1));
    ASSERT_TRUE(BuildConstructorCall(r, s, &error, statements, &GlobalSpace, 1));
    EXPECT_EQ(Trees(statements), (std::vector<std::string>{"(r = &i)", "(r = s)"}));
    EXPECT_EQ(TypeName(statements[0].children[0].type), "int *");
    EXPECT_EQ(TypeName(statements[1].children[1].type), "int *");
    // a const int does not bind an int&: the assignment's refusal
    EXPECT_FALSE(BuildConstructorCall(r, k, &error, statements, &GlobalSpace, 1));
    EXPECT_EQ(error.code, 99u);
    // nor does a constant, which has no address
    ExprNode one = MakeFlagConstant(1);
    error = ErrorRecord();
    EXPECT_FALSE(BuildConstructorCall(r, one, &error, statements, &GlobalSpace, 1));
    EXPECT_NE(error.code, 0u);
    EXPECT_EQ(statements.size(), 2u);
}

// Two copy constructors that match equally well: 131; a private one: 178.
TEST_F(CopyAssignmentTest, CopyRefusals) {
    const struct {
        const char* unit;
        uint32_t code;
        const char* related;
    } cases[] = {
        {"struct M { M(); M(M&, int = 0); M(M&, char = 0); };\nstruct X { M m; };", 131, "M"},
        {"struct M { M(); private: M(const M&); };\nstruct X { M m; };", 178, "M"},
        {"struct B { B(); private: B(const B&); };\nstruct X : B { };", 178, "B"},
    };
    for (const auto& c : cases) {
        CompileClean((std::string(c.unit) + "\nextern X x; extern X y;").c_str());
        ExprNode x = Object("x"), y = Object("y");
        std::vector<ExprNode> statements;
        ErrorRecord error;
        EXPECT_FALSE(BuildConstructorCall(y, x, &error, statements, &GlobalSpace, 1)) << c.unit;
        EXPECT_EQ(error.code, c.code) << c.unit;
        EXPECT_EQ(error.relatedSymbol, Class(c.related)) << c.unit;
        EXPECT_TRUE(statements.empty()) << c.unit;
    }
}

struct Assignment {
    const char* unit;    // declares x and y
    const char* result;  // the tree of "x = y"; empty: refused with 99
};

const Assignment Assignments[] = {
    {"struct X { int a; int b; };\nextern X x, y;", "copy(x, y){($1.a = $2.a); ($1.b = $2.b)}"},
    // a member's operator "=" returning a reference: dereferenced
    {"struct A { A& operator=(const A&); };\nstruct X { A a; int b; };\nextern X x, y;",
     "copy(x, y){*A::=($1.a, &*(A const *)&$2.a); ($1.b = $2.b)}"},
    // returning the class by value: the returned object is destroyed after the call
    {"struct A { ~A(); A operator=(const A&); };\nstruct X { A a; };\nextern X x, y;",
     "copy(x, y){A::=($1.a, &*(A const *)&$2.a){A::~A($1)}}"},
    // a virtual base once, before the bases
    {"struct V { int v; };\nstruct L : virtual V { int l; };\nstruct R : virtual V { };\n"
     "struct X : L, R { int d; };\nextern X x, y;",
     "copy(x, y){((V)(L)$1.v = (V)(L)$2.v); ((L)$1.l = (L)$2.l); ($1.d = $2.d)}"},
    // arrays element by element
    {"struct A { virtual void f(); int a; };\nstruct X { A m[2]; int n[3]; };\nextern X x, y;",
     "copy(x, y){loop((A *)$1.m, (A *)$2.m, 2){(*$1.a = *$2.a)}; "
     "loop((int *)$1.n, (int *)$2.n, 3){(*$1 = *$2)}}"},
    // a reference or const member cannot be assigned, nor a const member object
    {"struct X { int& r; };\nextern X x, y;", ""},
    {"struct X { const int c; };\nextern X x, y;", ""},
    {"struct M { M& operator=(const M&); };\nstruct X { const M m; };\nextern X x, y;", ""},
    // two equally good operators "=", or a private one
    {"struct A { A& operator=(A); A& operator=(A&); };\n"
     "struct X { A a; };\nextern X x, y;",
     ""},
    {"struct A { private: A& operator=(const A&); };\nstruct X { A a; };\nextern X x, y;", ""},
    // a class that is a virtual base and a plain base: each sub-object on its own path
    {"struct A { int a; };\nstruct L : virtual A { };\nstruct C : A { };\nstruct X : L, C { };\n"
     "extern X x, y;",
     "copy(x, y){((A)(L)$1.a = (A)(L)$2.a); ((A)(C)$1.a = (A)(C)$2.a)}"},
};

TEST_F(CopyAssignmentTest, AssignmentsAssignEveryPartOrAreRefused) {
    for (const Assignment& a : Assignments) {
        CompileClean(a.unit);
        ExprNode result = Expression("x = y");
        if (*a.result) {
            EXPECT_TRUE(built) << a.unit;
            EXPECT_EQ(Tree(result), a.result) << a.unit;
            EXPECT_EQ(result.valueClass, ValueMemberwiseCopy) << a.unit;
        } else {
            EXPECT_FALSE(built) << a.unit;
            EXPECT_EQ(error.code, 99u) << a.unit;
        }
    }
}

}  // namespace

namespace {

using namespace lifetime;

// Class temporaries made by the expression semantics: table pointers stored
// first, then the copy part by part, and the destruction of a temporary.
TEST_F(CopyAssignmentTest, TemporariesAreStoredThenCopied) {
    CompileClean(
        "struct B { virtual void f(); int i; };\nstruct P : B { ~P(); int j; };\n"
        "void take(P);\nextern P p, q; extern int c;");
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"take(p);",
         "take(-, arg{vtbl P+0($1); copy($1, p){copy((B)$1, (B)$2){($1.i = $2.i)}; "
         "($1.j = $2.j)}})"},
        {"c ? p : q;",
         "op10((bool)c, p, q, temp{vtbl P+0($1); copy($1, $2){copy((B)$1, (B)$2){"
         "($1.i = $2.i)}; ($1.j = $2.j)}; P::~P($1)})"},
    };
    for (const auto& c : cases) {
        ExprNode result = Expression(c.text);
        EXPECT_TRUE(built) << c.text;
        EXPECT_EQ(Tree(result), c.tree) << c.text;
    }
}

}  // namespace
