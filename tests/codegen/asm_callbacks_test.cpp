// What the library tells the host's assembler parser about names: locals and
// parameters by frame offset, members by their offset along the base path,
// enumerators by value, globals, statics, functions and labels as symbols;
// size codes of objects and type names.
#include <gtest/gtest.h>

#include "codegen/asm_bridge.h"
#include "codegen/asm_callbacks.h"
#include "core/statement_records.h"
#include "expression_harness.h"

namespace {

// Prefilled into each output, so a test can tell a value the callback wrote, zero included, from
// one it left alone.
constexpr uint32_t Untouched = 0xA5A5A5A5;
// The size codes are negative numbers seen through unsigned outputs. ResolveAsmTypeSize returns
// the same codes signed, so Word here is its -2.
constexpr uint32_t Byte = uint32_t(-1), Word = uint32_t(-2), Dword = uint32_t(-3),
                   Qword = uint32_t(-4);

// Symbol and class records reach the parser as 32-bit words, so expected values are narrowed the
// same way before comparing.
uint32_t WordOf(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

// The result of one callback call. kind has no default, which is why callers write Described d{0},
// while the outputs start as Untouched.
struct Described {
    int32_t kind;
    uint32_t out1 = Untouched, out2 = Untouched, out3 = Untouched;
};

Described Identifier(const char* name) {
    Described d{0};
    d.kind = ResolveAsmIdentifier(name, &d.out1, &d.out2, &d.out3);
    return d;
}

// Checks the kind and all three outputs the identifier callback gives `name`.
void ExpectIdentifier(const char* name, const Described& expected) {
    Described got = Identifier(name);
    EXPECT_EQ(got.kind, expected.kind) << name;
    EXPECT_EQ(got.out1, expected.out1) << name;
    EXPECT_EQ(got.out2, expected.out2) << name;
    EXPECT_EQ(got.out3, expected.out3) << name;
}

// Holds the declarations the tests share. Tests that look up plain names set
// FunctionCodegen.CurrentAsmScope first; Member passes the class itself and needs no scope.
class AsmCallbacksTest : public codegentest::CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        // The layouts give the offsets expected below: A fills 8 bytes, so B starts at 8 in D; C
        // fills 4, so D starts at 4 in E. Y inherits two members q, and the typedefs cover a
        // scalar, a pointer, a class, an array, a const type and an enum.
        Declare("struct P { int x; char c; }; enum Color { Red, Green = 7 }; int g; int f(int);"
                "struct A { int a0; int a1; }; struct B { int b0; int x; };"
                "struct D : A, B { int z; }; struct C { int c0; }; struct E : C, D { };"
                "struct V { int v; }; struct W : virtual V { int w; };"
                "struct X1 { int q; }; struct X2 { int q; }; struct Y : X1, X2 { };"
                "struct S { static int count; int get(); };"
                "typedef unsigned short US; typedef char* CP; typedef P PT; typedef int IA[4];"
                "typedef const int CI; typedef Color CT;");
    }
    SymbolRecord* Class(const char* name) { return &Global(name); }
    Described Member(const char* cls, const char* name) {
        Described d{0};
        d.kind = ResolveAsmMember(Class(cls), name, &d.out1, &d.out2, &d.out3);
        return d;
    }
};

// Parameters start at frame offset 8 and follow one another by size: a takes 4 bytes, d takes 8
// from 12, so r lands at 20. Offsets of locals are read from their records instead of being fixed
// here.
TEST_F(AsmCallbacksTest, LocalsAndParametersAreFrameOffsetsWithTheirSizes) {
    Parameter("int a", 0);
    Parameter("double d", 0.0);
    Parameter("extern int& r", 0);
    SymbolRecord& buf = Local("char buf[10]");
    // An array reports the size code of its innermost element but the size of the whole: 2 * 3 * 4
    // = 24 bytes with Dword.
    SymbolRecord& m = Local("int m[2][3]");
    // A class object has no numeric code; the word of its class record takes that place. Its size
    // of 8 includes 3 bytes of padding after c.
    SymbolRecord& p = Local("P p");
    SymbolRecord& s = Local("short s");
    SymbolRecord& cp = Local("extern const char* const cp");
    FunctionCodegen.CurrentAsmScope = BlockScope();
    const struct {
        const char* name;
        Described expected;
    } cases[] = {
        {"a", {2, 8, Dword, 4}},
        {"d", {2, 12, Qword, 8}},
        {"r", {2, 20, Dword, 4}},
        {"buf", {2, uint32_t(buf.address), Byte, 10}},
        {"m", {2, uint32_t(m.address), Dword, 24}},
        {"p", {2, uint32_t(p.address), WordOf(Class("P")), 8}},
        {"s", {2, uint32_t(s.address), Word, 2}},
        {"cp", {2, uint32_t(cp.address), Dword, 4}},
    };
    for (const auto& c : cases) ExpectIdentifier(c.name, c.expected);
}

TEST_F(AsmCallbacksTest, GlobalsStaticsFunctionsAndLabelsAreSymbols) {
    // Although declared in the block, a static local has no frame offset and is described by its
    // record, as g is.
    SymbolRecord& local = Local("static int s = 5");
    std::vector<ExprNode> statements;
    ScopeEventList events;
    SymbolRecord* label = CreateLabelSymbol(statements, events, BlockScope(), "L1", 40, 1, 3);
    FunctionCodegen.CurrentAsmScope = BlockScope();
    const struct {
        const char* name;
        Described expected;
    } cases[] = {
        {"g", {5, WordOf(&Global("g")), Dword, 4}},
        {"s", {5, WordOf(&local), Dword, 4}},
        {"f", {5, WordOf(&Global("f")), 0, 1}},
        {"L1", {5, WordOf(label), 0, 1}},
    };
    for (const auto& c : cases) ExpectIdentifier(c.name, c.expected);
    EXPECT_EQ(GetAsmSymbolAddress(label), 0xFFFFFFFFu);  // not placed yet
    // Set by hand, as no code is assembled here; the next call must read the new address from the
    // record.
    label->address = 0x30;
    EXPECT_EQ(GetAsmSymbolAddress(label), 0x30u);
    EXPECT_EQ(GetAsmSymbolAddress(&Global("g")), uint32_t(Global("g").address));
}

TEST_F(AsmCallbacksTest, EnumeratorsAndNamesWithoutADescription) {
    Local("Color hue");
    FunctionCodegen.CurrentAsmScope = BlockScope();
    // An enumerator yields its value in the first output and nothing else, so the other two must
    // keep their fill pattern.
    Described green = Identifier("Green");
    EXPECT_EQ(green.kind, 3);
    EXPECT_EQ(green.out1, 7u);
    EXPECT_EQ(green.out2, Untouched);
    EXPECT_EQ(green.out3, Untouched);
    // An enum object has no size code: only its size is written.
    Described hue = Identifier("hue");
    EXPECT_EQ(hue.kind, 0);
    EXPECT_EQ(hue.out1, Untouched);
    EXPECT_EQ(hue.out2, Untouched);
    EXPECT_EQ(hue.out3, 4u);
    // A leading digit, a dollar sign, an empty name, an undeclared name, a class and a typedef:
    // all must give kind 0. Their outputs are not checked.
    for (const char* name : {"1abc", "$x", "", "nosuch", "P", "US"})
        EXPECT_EQ(Identifier(name).kind, 0) << name;
}

TEST_F(AsmCallbacksTest, MembersAreOffsetsAlongTheBasePath) {
    // The offset counts only in rows marked found; the zeros in the others are never compared.
    const struct {
        const char* cls;
        const char* name;
        bool found;
        uint32_t offset;
    } cases[] = {
        {"D", "x", true, 12},  // B at 8 in D, x at 4 in B
        {"D", "z", true, 16},
        {"D", "a1", true, 4},
        {"E", "x", true, 16},  // D at 4 in E
        {"E", "c0", true, 0},
        {"P", "c", true, 4},
        {"W", "w", true, 4},   // after the virtual-base table pointer
        {"W", "v", false, 0},  // through a virtual base: no fixed offset
        {"Y", "q", false, 0},  // ambiguous
        {"S", "get", false, 0},
        {"P", "nosuch", false, 0},
    };
    // Only whether a member was found is checked, not which nonzero kind it gets. The size outputs
    // are checked separately below, for P::c.
    for (const auto& c : cases) {
        Described got = Member(c.cls, c.name);
        EXPECT_EQ(got.kind != 0, c.found) << c.cls << "::" << c.name;
        if (c.found) {
            EXPECT_EQ(got.out1, c.offset) << c.cls << "::" << c.name;
        }
    }
    Described c = Member("P", "c");
    EXPECT_EQ(c.out2, Byte);
    EXPECT_EQ(c.out3, 1u);
    // A static member is a symbol.
    Described count = Member("S", "count");
    EXPECT_TRUE(count.kind);
    // The first output holds the word of the static member's own record, where an ordinary member
    // would have its offset.
    SymbolRecord* s = Class("S");
    EXPECT_EQ(count.out1, WordOf(FindChildByName(*s, "count")));
    // A null class must be answered with 0. The outputs of c are reused as storage and not read
    // again.
    EXPECT_EQ(ResolveAsmMember(nullptr, "x", &c.out1, &c.out2, &c.out3), 0);
}

TEST_F(AsmCallbacksTest, InAMemberFunctionMembersAreFoundByName) {
    // Entering the member function comes before BlockScope() is taken, so the lookup starts inside
    // a function of E.
    EnterMemberFunction("E", "");
    FunctionCodegen.CurrentAsmScope = BlockScope();
    Described x = Identifier("x");
    EXPECT_EQ(x.kind, 4);
    // The base path adds up to 4 for D in E, 8 for B in D and 4 for x in B.
    EXPECT_EQ(x.out1, 16u);
    EXPECT_EQ(x.out2, Dword);
    // Zero is a real result here: a failed lookup that wrote nothing would leave Untouched.
    EXPECT_EQ(Identifier("c0").out1, 0u);
}

// Typedefs are followed to the underlying type: IA gives the code of its int element, not 16
// bytes, CI loses its const, and PT gives the same record as P. Enum types, variables and unknown
// names all give 0.
TEST_F(AsmCallbacksTest, TypeNamesGiveSizeCodesOrClassRecords) {
    FunctionCodegen.CurrentAsmScope = BlockScope();
    const struct {
        const char* name;
        int32_t expected;
    } cases[] = {
        {"US", -2}, {"CP", -3}, {"IA", -3}, {"CI", -3},
        {"PT", int32_t(WordOf(Class("P")))}, {"P", int32_t(WordOf(Class("P")))},
        {"Color", 0}, {"CT", 0}, {"g", 0}, {"nosuch", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveAsmTypeSize(c.name), c.expected) << c.name;
}

}  // namespace
