// Default construction of complete objects and the implicit part of
// constructor bodies: table-pointer stores first, then virtual bases (once, by
// the complete object), bases and members, each group in its order.
#include "lifetime/lifetime_fixture.h"

namespace {

using namespace lifetime;

class ConstructionTest : public LifetimeTest {};

struct Shape {
    const char* unit;                      // defines class X and the variable x
    std::vector<std::string> variable;     // the construction statements of x
    std::vector<std::string> constructor;  // X's implicit constructor part
};

const Shape Shapes[] = {
    // single inheritance: the object's one table pointer, then its constructor
    {"struct B { B(); ~B(); virtual void f(); };\n"
     "struct X : B { X(); ~X(); int i; };\nX x;",
     {"vtbl X+0(x)", "X::X(x)"},
     {"B::B((B)*this)"}},
    // multiple inheritance: the second base has a pointer of its own
    {"struct A { A(); virtual void f(); };\nstruct B { B(); virtual void g(); };\n"
     "struct X : A, B { X(); };\nX x;",
     {"vtbl X+0(x)", "vtbl X+2((B)x)", "X::X(x)"},
     {"A::A((A)*this)", "B::B((B)*this)"}},
    // a diamond: the virtual base is built once, by the complete object, before the
    // bases, which get flag 0
    {"struct V { V(); virtual void f(); };\nstruct L : virtual V { L(); };\n"
     "struct R : virtual V { R(); };\nstruct X : L, R { };\nX x;",
     {"vtbl X+0(x)", "vtbl X+4((R)x)", "vtbl X+1(*(V *)((char *)&x + 16))", "vbtbl X+0@4((L)x)",
      "vbtbl X+1@4((R)x)", "V::V((V)(L)x)", "L::L((L)x, 0)", "R::R((R)x, 0)"},
     {"vb{V::V((V)(L)*this)}", "L::L((L)*this, 0)", "R::R((R)*this, 0)"}},
    // members in declaration order; a scalar member needs nothing
    {"struct M { M(); ~M(); };\nstruct X { int i; M a; M b; };\nX x;",
     {"M::M(x.a)", "M::M(x.b)"},
     {"M::M(*this.a)", "M::M(*this.b)"}},
    // a member whose class has a virtual base is a complete object: flag 1; a base 0
    {"struct V { V(); };\nstruct M : virtual V { M(); };\nstruct X : M { M m; };\nX x;",
     {"vbtbl X+0@0((M)x)", "vbtbl M+0@0(x.m)", "V::V((V)(M)x)", "M::M((M)x, 0)", "M::M(x.m, 1)"},
     {"vb{V::V((V)(M)*this)}", "M::M((M)*this, 0)", "M::M(*this.m, 1)"}},
    // a base without constructors is built part by part
    {"struct M { M(); };\nstruct B { M m; };\nstruct X : B { };\nX x;",
     {"M::M((B)x.m)"},
     {"M::M((B)*this.m)"}},
    // a const member of a class with a constructor is simply constructed
    {"struct M { M(); };\nstruct X { const M m; };\nX x;", {"M::M(x.m)"}, {"M::M(*this.m)"}},
    // a protected base constructor is reached from the derived class, and a
    // protected virtual-base constructor too
    {"struct A { protected: A(); };\nstruct X : A { };\nX x;", {"A::A((A)x)"}, {"A::A((A)*this)"}},
    {"struct V { protected: V(); };\nstruct X : virtual V { };\nX x;",
     {"vbtbl X+0@0(x)", "V::V((V)x)"},
     {"vb{V::V((V)*this)}"}},
    // a class of scalars needs nothing, and a constructor without virtual bases
    // keeps no kind-12 block
    {"struct X { int i; char c[4]; };\nX x;", {}, {}},
    // a default constructor's default arguments are passed
    {"struct M { M(int = 7); };\nstruct X { M m; };\nX x;", {"M::M(x.m, 7)"}, {"M::M(*this.m, 7)"}},
};

TEST_F(ConstructionTest, ObjectsAndConstructorBodiesBuildTheirPartsInOrder) {
    for (const Shape& s : Shapes) {
        CompileClean(s.unit);
        EXPECT_EQ(Trees(CurrentCompile.GlobalConstructorList), s.variable) << s.unit;
        EXPECT_EQ(ConstructorPart("X"), s.constructor) << s.unit;
        EXPECT_TRUE(built) << s.unit;
    }
}

// Objects that cannot be default-initialised are refused at the variable's
// name, with the class that refused as the message's name.
TEST_F(ConstructionTest, RefusalsAreReportedAtTheVariable) {
    const struct {
        const char* unit;
        const char* report;
    } cases[] = {
        {"struct X { int& r; };\nX x;", "2:2 180: 引用必须初始化。"},
        {"struct X { const int c; };\nX x;", "2:2 184: const对象必须初始化。"},
        {"struct A { A(int); };\nstruct X { int i; A a; };\nX x;",
         "3:2 202: 'A'类没有默认构造函数。"},
        {"struct A { A(int); };\nstruct X : A { };\nX x;", "3:2 202: 'A'类没有默认构造函数。"},
        {"struct A { A(); A(int = 0); };\nstruct X { A a; };\nX x;",
         "3:2 269: 'A'类有多个默认构造函数。"},
        {"struct A { private: A(); };\nstruct X { A a; };\nX x;",
         "3:2 178: 'A'类的构造函数不是公有函数，无法构造对象。"},
        {"struct A { private: A(); };\nstruct X : A { };\nX x;",
         "3:2 178: 'A'类的构造函数不是公有函数，无法构造对象。"},
        {"struct V { private: V(); };\nstruct X : virtual V { };\nX x;",
         "3:2 178: 'V'类的构造函数不是公有函数，无法构造对象。"},
        // the innermost part's refusal: a member of a member
        {"struct A { A(int); };\nstruct M { A a; };\nstruct X { M m; };\nX x;",
         "4:2 202: 'A'类没有默认构造函数。"},
    };
    for (const auto& c : cases) {
        CompileUnit(c.unit);
        EXPECT_EQ(units::Reports(), std::vector<std::string>{c.report}) << c.unit;
    }
}

// A class that is a virtual base through one base and a plain base through
// another: each sub-object is built on its own path, the virtual one once.
TEST_F(ConstructionTest, AVirtualAndAPlainBaseOfOneClassAreEachBuilt) {
    CompileClean(
        "struct A { A(); int a; };\nstruct B : virtual A {};\nstruct C : A {};\n"
        "struct X : B, C {};\nX x;");
    EXPECT_EQ(ConstructorPart("X"),
              (std::vector<std::string>{"vb{A::A((A)(B)*this)}", "A::A((A)(C)*this)"}));
}

}  // namespace

// A class that declares constructors but none callable without arguments is
// refused wherever an object would be built without arguments: 130 where an
// empty argument list was written or none at all, 202 for "new" without one
// (nothing consumed: the default constructor is sought); the "=" form builds
// without arguments before it assigns, so it is refused the same way.
TEST_F(ConstructionTest, AClassWithoutADefaultConstructorIsNeverLeftUnbuilt) {
    const char* classes =
        "struct A { A(int); int v; };\n"
        "struct H0 { int q; };\nstruct H : H0 { H(int); };\n"
        "struct T { T(int); T(const T&); ~T(); };\nT make(int);\n"
        "struct Two { Two(); Two(int = 0); };\n";
    const struct {
        const char* body;
        const char* report;
    } cases[] = {
        {"A a;", "7:2 130: 'A'类没有相应的构造函数与指定的实参相匹配。"},
        {"void f() { A a; }", "7:13 130: 'A'类没有相应的构造函数与指定的实参相匹配。"},
        {"void f() { static A a; }", "7:20 130: 'A'类没有相应的构造函数与指定的实参相匹配。"},
        {"void f() { A* p = new A; }", "7:18 202: 'A'类没有默认构造函数。"},
        {"void f() { A* p = new A(); }", "7:18 130: 'A'类没有相应的构造函数与指定的实参相匹配。"},
        {"int f() { return A().v; }", "7:18 130: 'A'类没有相应的构造函数与指定的实参相匹配。"},
        {"void f() { Two* p = new Two; }", "7:20 269: 'Two'类有多个默认构造函数。"},
        {"void f() { T c = make(70); }", "7:13 130: 'T'类没有相应的构造函数与指定的实参相匹配。"},
        {"void f(H h) { H d = h; }", "7:16 130: 'H'类没有相应的构造函数与指定的实参相匹配。"},
        {"struct X { A a; X() : a() {} };", "7:23 130: 'A'类没有相应的构造函数与指定的实参相匹配。"},
    };
    for (const auto& c : cases) {
        CompileUnit(std::string(classes) + c.body);
        EXPECT_EQ(units::Reports(), std::vector<std::string>{c.report}) << c.body;
    }
}
