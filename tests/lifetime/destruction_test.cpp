// Destruction: the destructor call of an object, and the epilogue that
// destroys members, then bases, then (flag 1 only) virtual bases, in
// declaration order; the implicit destructor is kept exactly when something
// needs destroying.
#include "lifetime/lifetime_fixture.h"

namespace {

using namespace lifetime;

class DestructionTest : public LifetimeTest {};

struct Epilogue {
    const char* unit;                     // defines class X
    std::vector<std::string> statements;  // X's destructor's statements; "none": no destructor
};

const Epilogue Epilogues[] = {
    // members, then the base, in declaration order (not reversed)
    {"struct M { ~M(); };\nstruct B { ~B(); };\nstruct X : B { M a; int i; M b; };",
     {"M::~M(*this.a)", "M::~M(*this.b)", "B::~B((B)*this)"}},
    // several bases in declaration order; a base without destructor adds nothing
    {"struct A { ~A(); };\nstruct N { int n; };\nstruct B { ~B(); };\nstruct X : A, N, B { };",
     {"A::~A((A)*this)", "B::~B((B)*this)"}},
    // a diamond destroys its virtual base inside the kind-12 block, the bases with flag 0
    {"struct V { ~V(); };\nstruct L : virtual V { ~L(); };\nstruct R : virtual V { ~R(); };\n"
     "struct X : L, R { };",
     {"L::~L((L)*this, 0)", "R::~R((R)*this, 0)", "vb{V::~V((V)(L)*this)}"}},
    // a member whose class has a virtual base gets flag 1
    {"struct V { ~V(); };\nstruct M : virtual V { ~M(); };\nstruct X { M m; };",
     {"M::~M(*this.m, 1)"}},
    // a member array is destroyed element by element, all dimensions
    {"struct M { ~M(); };\nstruct X { M m[2][3]; };",
     {"loop((M *)*(M (*)[3])*this.m, -, 6){M::~M(*$1)}"}},
    // a user-written destructor's epilogue follows its body
    {"struct M { ~M(); };\nstruct X { ~X(); M m; };", {"M::~M(*this.m)"}},
    // nothing to destroy: the implicit destructor is withdrawn
    {"struct M { int i; };\nstruct X : M { M m[3]; int* p; };", {"none"}},
    {"struct V { int v; };\nstruct X : virtual V { int i; };", {"none"}},
};

TEST_F(DestructionTest, EpiloguesDestroyMembersThenBasesThenVirtualBases) {
    for (const Epilogue& e : Epilogues) {
        CompileClean(e.unit);
        SymbolRecord* x = Class("X");
        ASSERT_NE(x, nullptr) << e.unit;
        SymbolRecord* destructor = FindChildRecordInList(*x);
        std::vector<std::string> printed{"none"};
        if (destructor && destructor->pendingBody) {
            printed = Trees(destructor->pendingBody->statements);
        } else if (destructor) {
            // A user-written destructor: its epilogue as the body compiler will append it.
            FunctionBodyRecord body;
            ErrorRecord error;
            EXPECT_TRUE(BuildDestructorEpilogue(destructor, error, body)) << e.unit;
            printed = Trees(body.statements);
        }
        EXPECT_EQ(printed, e.statements) << e.unit;
    }
}

// Destroying objects: nothing for scalars, pointers, references and classes
// without destructor; a call with the flag for a class with virtual bases.
TEST_F(DestructionTest, DestructorCallsOfObjects) {
    CompileClean(
        "struct V { ~V(); };\nstruct D : virtual V { ~D(); };\nstruct N { int n; };\n"
        "extern int i; extern int* p; extern int& r; extern N n; extern D d; extern D a[2];");
    const struct {
        const char* object;
        uint8_t flag;
        std::vector<std::string> statements;
    } cases[] = {
        {"i", 1, {}},
        {"p", 1, {}},
        {"r", 1, {}},
        {"n", 1, {}},
        {"d", 1, {"D::~D(d, 1)"}},
        {"d", 0, {"D::~D(d, 0)"}},
        {"a", 1, {"loop((D *)a, -, 2){D::~D(*$1, 1)}"}},
    };
    for (const auto& c : cases) {
        ExprNode object = Object(c.object);
        std::vector<ExprNode> statements;
        ErrorRecord error;
        EXPECT_TRUE(BuildDestructorCall(object, error, statements, &GlobalSpace, c.flag, 0))
            << c.object;
        EXPECT_EQ(Trees(statements), c.statements) << c.object;
    }
}

// A private destructor is refused (179) where its object is destroyed: in the
// epilogue of the enclosing class, reported at that class's definition, and at a
// variable; a protected base destructor is reached from the derived class.
TEST_F(DestructionTest, InaccessibleDestructorsAreRefused) {
    CompileUnit("struct M { private: ~M(); };\nstruct X { M m; };");
    EXPECT_EQ(units::Reports(),
              std::vector<std::string>{"2:-1 179: 'M'类的析构函数不是公有函数，无法析构对象。"});

    CompileClean("struct B { protected: ~B(); };\nstruct X : B { };");
    EXPECT_EQ(Trees(*DestructorBody("X")), std::vector<std::string>{"B::~B((B)*this)"});

    CompileUnit("struct B { private: ~B(); };\nstruct X : B { };");
    EXPECT_EQ(units::Reports(),
              std::vector<std::string>{"2:-1 179: 'B'类的析构函数不是公有函数，无法析构对象。"});

    // A virtual base's destructor is refused only when private.
    CompileClean("struct V { protected: ~V(); };\nstruct X : virtual V { };");
    EXPECT_EQ(Trees(*DestructorBody("X")), std::vector<std::string>{"vb{V::~V((V)*this)}"});
    CompileUnit("struct V { private: ~V(); };\nstruct X : virtual V { };");
    EXPECT_EQ(units::Reports(),
              std::vector<std::string>{"2:-1 179: 'V'类的析构函数不是公有函数，无法析构对象。"});
}

// Construction and destruction of a declared array run over the same elements.
TEST_F(DestructionTest, ArraysAreDestroyedOverTheElementsBuilt) {
    const struct {
        const char* unit;
        std::vector<std::string> construction, destruction;
    } cases[] = {
        {"struct A { A(); ~A(); };\nA x[4];",
         {"loop((A *)x, -, 4){A::A(*$1)}"},
         {"loop((A *)x, -, 4){A::~A(*$1)}"}},
        {"struct A { A(); ~A(); };\nA x[2][3];",
         {"loop((A *)*(A (*)[3])x, -, 6){A::A(*$1)}"},
         {"loop((A *)*(A (*)[3])x, -, 6){A::~A(*$1)}"}},
        // a class without constructor: nothing is built, the elements are still destroyed
        {"struct A { ~A(); int i; };\nA x[3];", {}, {"loop((A *)x, -, 3){A::~A(*$1)}"}},
    };
    for (const auto& c : cases) {
        CompileClean(c.unit);
        EXPECT_EQ(Trees(CurrentCompile.GlobalConstructorList), c.construction) << c.unit;
        EXPECT_EQ(Trees(CurrentCompile.GlobalDestructorList), c.destruction) << c.unit;
    }
}

}  // namespace
