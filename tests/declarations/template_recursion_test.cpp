// Templates written in source, declared, used and instantiated by the unit
// loop: instance layouts, and recursive instantiations that never end.
#include "unit_fixture.h"

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"

namespace units {
namespace {

class TemplateSourceTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        savedGuardBase_ = NestingGuardBase;
        char here = 0;
        NestingGuardBase = reinterpret_cast<uintptr_t>(&here);
    }
    void TearDown() override {
        NestingGuardBase = savedGuardBase_;
        DiagnosticReports.ReportingStopped = 0;
        UnitTest::TearDown();
    }
    static int32_t Count(uint32_t code) {
        int32_t n = 0;
        for (const Delivered& d : Delivery) n += d.code == static_cast<int32_t>(code);
        return n;
    }

private:
    uintptr_t savedGuardBase_ = 0;
};

TEST_F(TemplateSourceTest, ClassTemplateInstancesTakeTheLayoutOfTheirArguments) {
    ParseUnit("template<class T, int N> struct Box { T v[N]; char c; };"
              "Box<int, 3> a; Box<char, 2> b;");
    EXPECT_TRUE(Delivery.empty()) << Delivery[0].code << " " << Delivery[0].lines[0];
    const SymbolRecord* a = FindChildByName(GlobalSpace, "a");
    const SymbolRecord* b = FindChildByName(GlobalSpace, "b");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->type.category, CategoryRecord);
    ASSERT_EQ(b->type.category, CategoryRecord);
    EXPECT_EQ(a->type.base.record->address, 16);  // 3 ints, a char, rounded
    EXPECT_EQ(b->type.base.record->address, 4);   // 2 chars and a char
}

// An instance as the argument of another, and a member template's class used
// inside a template: each instance is laid out once its arguments are.
TEST_F(TemplateSourceTest, InstancesNestAsArguments) {
    ParseUnit("template<class T, int N> struct Box { T v[N]; };"
              "template<class T> struct Pair { T first; T second; };"
              "Pair<Box<short, 3> > p; Box<Pair<char>, 2> q;");
    EXPECT_TRUE(Delivery.empty()) << Delivery[0].code << " " << Delivery[0].lines[0];
    const SymbolRecord* p = FindChildByName(GlobalSpace, "p");
    const SymbolRecord* q = FindChildByName(GlobalSpace, "q");
    ASSERT_TRUE(p && q);
    ASSERT_EQ(p->type.category, CategoryRecord);
    ASSERT_EQ(q->type.category, CategoryRecord);
    EXPECT_EQ(p->type.base.record->address, 16);  // two Box<short,3> of 8 bytes each
    EXPECT_EQ(q->type.base.record->address, 8);   // two Pair<char> of 2 bytes rounded to 4
}

// An instance named with explicit arguments is parsed once, inside the
// lookahead that first reads the name: what its body reports, also the body
// of a member of a class local to it, reaches the host, once per instance.
TEST_F(TemplateSourceTest, ErrorsInTheBodyOfAnInstanceAreReported) {
    const struct {
        const char* text;
        int32_t count;
    } cases[] = {
        {"template<int I> int h() { return I + missing; } int useH() { return h<3>(); }", 1},
        {"template<int I> int f() { struct S { int g() { return I + missing; } }; S s;"
         " return s.g(); } int useF() { return f<7>() + f<7>() + f<2>(); }", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Delivery.clear();
        ParseUnit(c.text);
        EXPECT_EQ(Count(kUnknownIdentifier), c.count);
        EXPECT_EQ(static_cast<int32_t>(Delivery.size()), c.count);
    }
}

// Each instance needs the next one complete: the nesting guard ends the chain
// with one 268, and reporting stops there.
TEST_F(TemplateSourceTest, EndlessRecursiveInstantiationEndsWithOneDepthError) {
    const char* units[] = {
        "template<int N> struct F { enum { v = F<N - 1>::v }; }; int x = F<3>::v;",
        "template<class T> struct G { G<T*> g; }; G<int> gi;",
    };
    for (const char* text : units) {
        SCOPED_TRACE(text);
        Compile(text);
        EXPECT_EQ(Count(kNestingTooDeep), 1);
        EXPECT_EQ(DiagnosticReports.ReportingStopped, 1);
        DiagnosticReports.ReportingStopped = 0;
    }
}

}  // namespace
}  // namespace units
