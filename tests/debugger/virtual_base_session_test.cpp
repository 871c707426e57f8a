// Members reached through virtual bases, questioned in a stopped program: a
// class with a virtual base, a diamond (two paths to one virtual base) and a
// virtual base beside an ordinary one, read through locals, pointers,
// references and `this`, bit fields of the virtual base included.
#include "api/vorel.h"
#include "debugger/debug_session_fixture.h"

namespace {

// The virtual base V holds an int and two bit fields. `pa` points at the A
// inside a D, so the V it reaches lies where D placed it, not where a whole A
// would have it. Lines marked "@name" are where the tests stop.
const char* const kProgram =
    "extern \"C\" int printf(const char*, ...);\n"
    "struct V { int v; unsigned low : 4; unsigned high : 12; };\n"
    "struct A : virtual V { int a; int Get(); };\n"
    "struct B : virtual V { int b; };\n"
    "struct D : A, B { int d; int Sum(); };\n"
    "struct P { int p; };\n"
    "struct W : virtual V, P { int w; int Sum(); };\n"
    "int A::Get() {\n"
    "    int seen = v + a;\n"
    "    return seen;  // @get\n"
    "}\n"
    "int D::Sum() {\n"
    "    int all = v + a + b + d;\n"
    "    return all;  // @dsum\n"
    "}\n"
    "int W::Sum() {\n"
    "    int both = v + p + w;\n"
    "    return both;  // @wsum\n"
    "}\n"
    "int main() {\n"
    "    A a; a.v = 11; a.a = 12; a.low = 9; a.high = 1000;\n"
    "    D d; d.v = 21; d.a = 22; d.b = 23; d.d = 24; d.low = 3; d.high = 7;\n"
    "    W w; w.v = 31; w.p = 32; w.w = 33; w.low = 15; w.high = 4095;\n"
    "    D* pd = &d; D& rd = d; A* pa = &d; W* pw = &w;\n"
    "    int r = pa->Get() + pd->Sum() + pw->Sum();  // @main\n"
    "    printf(\"%d\\n\", r);\n"
    "    return 0;\n"
    "}\n";

struct IntCase {
    const char* text;
    int32_t value;
};

struct BitCase {
    const char* text;
    uint32_t mask, value;
};

class VirtualBaseSessionTest : public debugtest::DebugSessionTest {
protected:
    // Each expression must be an int object (or an int value) holding `value`.
    void ExpectInts(std::initializer_list<IntCase> cases) {
        for (const IntCase& c : cases) {
            SCOPED_TRACE(c.text);
            DebugAnswer a = session->Evaluate(c.text);
            ASSERT_GE(a.result, 1) << a.error;
            EXPECT_EQ(a.type, std::vector<uint32_t>{6});
            EXPECT_EQ(a.result == 2 ? Word(a) : static_cast<int32_t>(a.value), c.value);
        }
    }
    // Each expression must be an unsigned bit field object with that mask and value.
    void ExpectBits(std::initializer_list<BitCase> cases) {
        for (const BitCase& c : cases) {
            SCOPED_TRACE(c.text);
            DebugAnswer a = session->Evaluate(c.text);
            ASSERT_EQ(a.result, 2) << a.error;
            EXPECT_EQ(a.mask, c.mask);
            uint32_t width = c.mask == 0xF ? 4 : 12;
            EXPECT_EQ(a.type, (std::vector<uint32_t>{15, width, 7}));
            uint32_t word = static_cast<uint32_t>(Word(a));
            EXPECT_EQ((word & c.mask) / (c.mask & (~c.mask + 1)), c.value);
        }
    }
};

// The class handle at the end of an expression's type.
uint32_t ClassOf(const DebugSession& session, const char* text) {
    DebugAnswer a = session.Evaluate(text);
    EXPECT_GE(a.result, 1) << text << ": " << a.error;
    return a.type.empty() ? 0 : a.type.back();
}

std::vector<std::string> MemberNames(uint32_t handle) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; i < 10 && StructMemberNameOf(handle, i, name); ++i) names.push_back(name);
    return names;
}

TEST_F(VirtualBaseSessionTest, ThroughLocalsPointersAndReferences) {
    StopAt(kProgram, "@main");
    ExpectInts({{"a.v", 11},           {"a.a", 12},        {"d.v", 21},       {"d.a", 22},
                {"d.b", 23},           {"d.d", 24},        {"w.v", 31},       {"w.p", 32},
                {"w.w", 33},           {"pd->v", 21},      {"rd.v", 21},      {"pa->v", 21},
                {"pw->v", 31},         {"pw->p", 32},      {"(*pd).b", 23},   {"((B*)pd)->v", 21},
                {"((V*)pw)->v", 31},   {"rd.b + rd.v", 44}, {"pa->v - a.v", 10}});
    ExpectBits({{"a.low", 0xF, 9},
                          {"a.high", 0xFFF0, 1000},
                          {"d.low", 0xF, 3},
                          {"rd.high", 0xFFF0, 7},
                          {"pa->low", 0xF, 3},
                          {"w.low", 0xF, 15},
                          {"pw->high", 0xFFF0, 4095}});
}

TEST_F(VirtualBaseSessionTest, ADiamondHoldsOneVirtualBase) {
    StopAt(kProgram, "@main");
    uint32_t direct = session->Evaluate("&d.v").value;
    for (const char* text : {"&((A*)pd)->v", "&((B*)pd)->v", "&rd.v", "(int*)(V*)pd", "&pa->v"}) {
        SCOPED_TRACE(text);
        DebugAnswer a = session->Evaluate(text);
        ASSERT_EQ(a.result, 1) << a.error;
        EXPECT_EQ(a.value, direct);
    }
    // The virtual base lies outside both paths' own parts, at an offset D chose.
    uint32_t object = session->Evaluate("&d").value;
    uint32_t viaB = session->Evaluate("(B*)pd").value;
    EXPECT_NE(viaB, object);
    EXPECT_GT(direct, viaB);
    EXPECT_NE(direct - object, session->Evaluate("&a.v").value - session->Evaluate("&a").value);
    // The ordinary base beside the virtual one keeps its own place.
    EXPECT_EQ(session->Evaluate("(P*)pw").value, session->Evaluate("&w.p").value);
    EXPECT_NE(session->Evaluate("&w.p").value, session->Evaluate("&w.v").value);
}

TEST_F(VirtualBaseSessionTest, ThisOfABaseInsideALargerObject) {
    StopAt(kProgram, "@get");
    DebugAnswer self = session->Evaluate("this");
    ASSERT_EQ(self.result, 1) << self.error;
    ASSERT_EQ(self.type.size(), 2u);
    EXPECT_EQ(self.type[0], 12u);
    std::string name;
    ASSERT_TRUE(StructNameOf(self.type[1], name));
    EXPECT_EQ(name, "A");
    // The V of the D that `this` lives in, not that of the complete A in main.
    ExpectInts({{"v", 21}, {"this->v", 21}, {"(*this).v", 21}, {"a", 22},
                                 {"seen", 43}});
    EXPECT_EQ(session->Evaluate("v").value, session->Evaluate("this->v").value);
    ExpectBits({{"low", 0xF, 3}, {"this->high", 0xFFF0, 7}});
}

TEST_F(VirtualBaseSessionTest, ThisOfADiamondAndOfAVirtualBesideAnOrdinaryBase) {
    StopAt(kProgram, "@dsum");
    ExpectInts({{"v", 21}, {"this->v", 21}, {"a", 22}, {"b", 23}, {"d", 24}, {"all", 90},
                {"((B*)this)->v", 21}});
    EXPECT_EQ(session->Evaluate("&v").value, session->Evaluate("&((A*)this)->v").value);
    ExpectBits({{"low", 0xF, 3}, {"high", 0xFFF0, 7}});

    StopAt(kProgram, "@wsum");
    ExpectInts({{"v", 31}, {"p", 32}, {"w", 33}, {"both", 96}, {"this->p", 32}});
    ExpectBits({{"low", 0xF, 15}, {"high", 0xFFF0, 4095}});
}

TEST_F(VirtualBaseSessionTest, ClassAndMemberNamesBasesFirst) {
    StopAt(kProgram, "@main");
    struct NameCase {
        const char* expression;
        const char* name;
        std::vector<std::string> members;
    } cases[] = {{"d", "D", {"{A}", "{B}", "d"}},
                 {"w", "W", {"{V}", "{P}", "w"}},
                 {"a", "A", {"{V}", "a"}},
                 {"*pa", "A", {"{V}", "a"}},
                 {"(V*)pd", "V", {"v", "low", "high"}}};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.expression);
        uint32_t handle = ClassOf(*session, c.expression);
        EXPECT_TRUE(IsStruct(handle));
        std::string name;
        EXPECT_TRUE(StructNameOf(handle, name));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(MemberNames(handle), c.members);
    }
}

}  // namespace
