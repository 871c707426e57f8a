// The hidden table pointers of a new complete object are stored before its
// construction: its own, its bases' (a base at offset 0 shares the object's),
// its member objects', every element of its member arrays, and its virtual
// bases' at their fixed offsets.
#include "lifetime/lifetime_fixture.h"

namespace {

using namespace lifetime;

class TablePointerTest : public LifetimeTest {};

struct Stores {
    const char* unit;  // declares x of class X
    std::vector<std::string> stores;
};

const Stores Cases[] = {
    {"struct X { int i; X(); };\nextern X x;", {}},
    {"struct B { virtual void f(); };\nstruct X : B { };\nextern X x;", {"vtbl X+0(x)"}},
    {"struct A { virtual void f(); };\nstruct B { virtual void g(); };\nstruct X : A, B { "
     "};\nextern X x;",
     {"vtbl X+0(x)", "vtbl X+2((B)x)"}},
    // a first base without table does not share: the object has its own pointer
    {"struct N { int n; };\nstruct B { virtual void g(); };\nstruct X : N, B { };\nextern X x;",
     {"vtbl X+0(x)", "vtbl X+1((B)x)"}},
    // a class with a virtual base of its own: both pointers, the base's behind the
    // function table's; the virtual base through its offset
    {"struct V { virtual void f(); };\nstruct X : virtual V { int i; };\nextern X x;",
     {"vtbl X+0(x)", "vtbl X+1(*(V *)((char *)&x + 12))", "vbtbl X+0@4(x)"}},
    // a member object gets its own class's tables, also in a class without any
    {"struct B { virtual void f(); };\nstruct X { int i; B b; };\nextern X x;", {"vtbl B+0(x.b)"}},
    {"struct V { };\nstruct M : virtual V { };\nstruct X { M m; };\nextern X x;",
     {"vbtbl M+0@0(x.m)"}},
    // every element of a member array, all dimensions, both kinds of pointer in one loop
    {"struct V { virtual void g(); };\nstruct B : virtual V { virtual void f(); };\n"
     "struct X { B m[2][2]; };\nextern X x;",
     {"loop((B *)*(B (*)[2])x.m, -, 4){vtbl B+0(*$1); vtbl B+2(*(V *)((char *)&*$1 + 8)); "
      "vbtbl B+0@4(*$1)}"}},
    // an array member of a class without tables needs no loop
    {"struct N { int n; };\nstruct X { N m[3]; };\nextern X x;", {}},
    // a member array inside a base is reached through the base
    {"struct B { virtual void f(); };\nstruct M { B b[2]; };\nstruct X : M { };\nextern X x;",
     {"loop((B *)(M)x.b, -, 2){vtbl B+0(*$1)}"}},
};

TEST_F(TablePointerTest, EveryTablePointerOfANewObjectIsStored) {
    for (const Stores& c : Cases) {
        CompileClean(c.unit);
        std::vector<ExprNode> statements;
        ExprNode x = Object("x");
        AppendHiddenPointerStores(x, statements);
        EXPECT_EQ(Trees(statements), c.stores) << c.unit;
    }
}

// A declared object and array elements, standing alone or as members, get
// their stores before their construction.
TEST_F(TablePointerTest, StoresPrecedeConstruction) {
    CompileClean(
        "struct B { B(); B(const B&); virtual void f(); };\nstruct X { B m[2]; };\n"
        "B b;\nB a[3];\nX x;");
    EXPECT_EQ(Trees(CurrentCompile.GlobalConstructorList),
              (std::vector<std::string>{
                  "vtbl B+0(b)", "B::B(b)", "loop((B *)a, -, 3){vtbl B+0(*$1); B::B(*$1)}",
                  "loop((B *)x.m, -, 2){vtbl B+0(*$1)}", "loop((B *)x.m, -, 2){B::B(*$1)}"}));
}

}  // namespace
