// A unit that uses the whole front end together: namespaces, classes with
// single, multiple and virtual bases, templates, operators, enums, typedefs,
// globals with initialisers, and function definitions.
#include "unit_fixture.h"

#include <cstdio>

#include "core/compile_state.h"

namespace units {
namespace {

const char* const kProgram =
    "namespace geo {\n"
    "  enum Kind { Point, Circle = 4, Square };\n"
    "  typedef double Real;\n"
    "  struct Shape { virtual ~Shape(); virtual Real area() const = 0; Kind kind; };\n"
    "  struct Disc : Shape { Real r; Disc(Real radius); Real area() const; };\n"
    "  template<class T, int N> struct Array { T items[N]; int size() const { return N; } };\n"
    "  Real total(const Shape* shapes[], int count);\n"
    "}\n"
    "struct V { int v; };\n"
    "struct A : virtual V { int a; };\n"
    "struct B : virtual V { int b; };\n"
    "struct C : A, B { int c; C& operator+=(const C& other); bool operator==(const C&) const; };\n"
    "using namespace geo;\n"
    "Array<Real, 3> triple;\n"
    "int table[4] = { 1, 2, 3 };\n"
    "const char banner[] = \"几何\";\n"
    "unsigned flags = Square | 0x10;\n"
    "Kind chosen = Circle;\n"
    "static int counter;\n"
    "extern \"C\" int printf(const char*, ...);\n"
    "int twice(int x) { return x * 2; }\n"
    "Real area(const Disc& d) { return d.area(); }\n"
    "int main() { return twice(table[1]) + triple.size(); }\n";

TEST_F(UnitTest, AProgramUsingTheWholeFrontEndParsesWithoutDiagnostics) {
    std::FILE* data = std::tmpfile();
    std::FILE* constData = std::tmpfile();
    ASSERT_TRUE(data && constData);
    DataTempFile = data;
    ConstDataTempFile = constData;
    EXPECT_EQ(ParseUnit(kProgram), ParseParsed);
    DataTempFile = ConstDataTempFile = nullptr;
    std::fclose(data);
    std::fclose(constData);
    for (const Delivered& d : Delivery)
        ADD_FAILURE() << d.code << " at " << d.lineNumbers[0] << ":" << d.columns[0];
    const SymbolRecord* geo = FindChildByName(GlobalSpace, "geo");
    ASSERT_NE(geo, nullptr);
    const SymbolRecord* disc = FindChildByName(*geo, "Disc");
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->address, 16);  // Shape's table pointer and kind, then r at 8
    const SymbolRecord* c = FindChildByName(GlobalSpace, "C");
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->address, 0);
    const SymbolRecord* triple = FindChildByName(GlobalSpace, "triple");
    ASSERT_NE(triple, nullptr);
    ASSERT_EQ(triple->type.category, CategoryRecord);
    EXPECT_EQ(triple->type.base.record->address, 24);
}

// Where several alternatives fail, the code reported is the one of the
// alternative that read furthest (ties keep the earlier one).
TEST_F(UnitTest, TheAlternativeThatReadFurthestGivesTheCode) {
    struct Case {
        const char* text;
        int32_t code;  // of the first report
    } cases[] = {
        // the class declaration reads up to "{" (3 tokens), the definition to the name (2)
        {"class A { };\nclass A { };", 5},
        // a parameter list that fails ends the declarator's suffix: a variable of type void
        {"void f(int g(int));", 65},
        {"void f(static int a);", 65},
        // the conversion type-id reads "int(int)", a function type
        {"class C { operator int(int); };", 92},
        // C has no member named C: the access declaration finds nothing
        {"class C { };\nclass D : C { C::C; };", 41},
        {"class C { public: C(); };\nclass D : C { C::C; };", 174},
        // the argument's primary expression and its type-id look-ahead both read one token
        {"int y(y + 1);", 100},
    };
    for (const Case& c : cases) {
        Compile(c.text);
        ASSERT_FALSE(Delivery.empty()) << c.text;
        EXPECT_EQ(Delivery[0].code, c.code) << c.text;
    }
}

}  // namespace
}  // namespace units
