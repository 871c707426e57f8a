// Class layouts from parsed source: the body reader, the storage offsets of the
// members and class completion working together.
#include "class_fixture.h"

#include <cstdio>

#include "core/diagnostic_codes.h"
#include "core/vtable_slots.h"
#include "parser/declarations/declaration_tables.h"

namespace {

// "name@offset" for each data member of `cls`, and "name@offset/mask" for a
// bit field, in declaration order.
std::string MemberPlaces(const SymbolRecord& cls) {
    std::string out;
    for (const SymbolRecord& m : cls.children) {
        bool function = !m.type.modifiers.empty() && m.type.modifiers.front().kind == ModFunction;
        if (m.kind != SymVariable || function) continue;
        if (!out.empty()) out += " ";
        out += m.name + "@" + std::to_string(m.address);
        if (!m.type.modifiers.empty() && m.type.modifiers.front().kind == ModBitField) {
            char mask[16];
            std::snprintf(mask, sizeof mask, "/%X", m.secondWord);
            out += mask;
        }
    }
    return out;
}

}  // namespace

TEST_F(ClassParserTest, ParsedClassesTakeTheirSizesAndMemberOffsets) {
    struct Case {
        const char* text;
        const char* cls;
        int32_t size;
        const char* members;
    } cases[] = {
        {"struct S { char c; };", "S", 4, "c@0"},
        {"struct S { char c; double d; };", "S", 12, "c@0 d@4"},
        {"struct S { virtual void f(); int i; };", "S", 8, "i@4"},
        {"struct S { };", "S", 4, ""},
        {"struct S { char a; char b; short s; int i; };", "S", 8, "a@0 b@1 s@2 i@4"},
        {"struct S { int a[3]; char c; };", "S", 16, "a@0 c@12"},
        {"union U { char c; double d; int i; };", "U", 8, "c@0 d@0 i@0"},
        {"struct B { int x; }; struct S : B { char c; };", "S", 8, "c@4"},
        {"struct E { }; struct S : E { int i; };", "S", 4, "i@0"},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        ResetDeclarationTables();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        SymbolRecord* cls = Child(GlobalSpace, c.cls);
        ASSERT_NE(cls, nullptr) << c.text;
        EXPECT_EQ(cls->address, c.size) << c.text;
        EXPECT_EQ(MemberPlaces(*cls), c.members) << c.text;
    }
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(ClassParserTest, ParsedBitFieldsShareTheirWordWithMasks) {
    EXPECT_EQ(ParseUnit("struct S { int a : 3; int b : 5; unsigned c : 30; };"), ParseEnd);
    SymbolRecord* s = Child(GlobalSpace, "S");
    ASSERT_NE(s, nullptr);
    // c starts in the byte after a and b and spans four bytes from there, so its
    // word is the one at offset 1
    EXPECT_EQ(MemberPlaces(*s), "a@0/7 b@0/F8 c@1/3FFFFFFF");
    EXPECT_EQ(s->address, 8);
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(ClassParserTest, ParsedVirtualFunctionsFillTheSlotsOfTheirClass) {
    EXPECT_EQ(ParseUnit("struct A { virtual void f(); virtual void g(); int a; };"
                        "struct B : A { void g(); virtual void h(); };"),
              ParseEnd);
    SymbolRecord* a = Child(GlobalSpace, "A");
    SymbolRecord* b = Child(GlobalSpace, "B");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->slotCount, 2u);
    ASSERT_EQ(b->slotCount, 3u);
    std::vector<std::string> owners;
    for (uint32_t i = 0; i < b->slotCount; ++i) {
        const SymbolRecord* f = VtableSlotTable[b->firstSlot + i].function;
        owners.push_back(f ? f->parent->name + "::" + f->name : "<pure>");
    }
    EXPECT_EQ(owners, (std::vector<std::string>{"A::f", "B::g", "B::h"}));
    EXPECT_EQ(b->address, 8);  // A's table pointer and a
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(ClassParserTest, ParsedVirtualBaseIsPlacedAfterTheNonVirtualPart) {
    EXPECT_EQ(ParseUnit("struct V { int v; }; struct B : virtual V { int b; };"), ParseEnd);
    SymbolRecord* b = Child(GlobalSpace, "B");
    ASSERT_NE(b, nullptr);
    // the virtual-base table pointer, b, then V
    EXPECT_EQ(MemberPlaces(*b), "b@4");
    EXPECT_EQ(b->address, 12);
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(ClassParserTest, ClassBodiesHoldEnumsTypedefsAndUsingDeclarations) {
    EXPECT_EQ(ParseUnit("struct B { int x; int y; };"
                        "struct D : B { enum E { A, C = 5 }; typedef E Kind; Kind k;"
                        " private: using B::x; };"),
              ParseEnd);
    SymbolRecord* d = Child(GlobalSpace, "D");
    ASSERT_NE(d, nullptr);
    EXPECT_NE(Child(*d, "E"), nullptr);
    SymbolRecord* kind = Child(*d, "Kind");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->kind, SymTypedef);
    SymbolRecord* used = Child(*d, "x");
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->kind, SymUsingDeclaration);
    EXPECT_EQ(used->access, AccessPrivate);
    EXPECT_EQ(MemberPlaces(*d), "k@8");  // after B's x and y
    EXPECT_TRUE(Delivery.empty());
}

// Stacked diamonds (each level's two classes derive virtually from the level
// below) and long virtual chains double their table blocks with every level:
// past the tables' bound each further class is refused with 12, and the
// compile ends in bounded time and memory.
TEST_F(ClassParserTest, TableBlocksThatDoubleEveryLevelEndInRefusals) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {{"diamonds", "struct L0 { virtual void f(); int a; };"},
                 {"chain", "struct L0 { virtual void f(); int a; };"}};
    for (int k = 1; k <= 40; ++k) {
        std::string n = std::to_string(k), below = "L" + std::to_string(k - 1);
        cases[0].text += "struct X" + n + " : virtual " + below + " { int x; };" +
                         "struct Y" + n + " : virtual " + below + " { };" +
                         "struct L" + n + " : X" + n + ", Y" + n + " { };";
    }
    for (int k = 1; k <= 1000; ++k)
        cases[1].text += "struct L" + std::to_string(k) + " : virtual L" + std::to_string(k - 1) +
                         " { virtual void g" + std::to_string(k) + "(); };";
    for (const Case& c : cases) {
        ResetCoreTables();
        ResetDeclarationTables();
        Delivery.clear();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.what;
        ASSERT_FALSE(Delivery.empty()) << c.what;
        for (const Delivered& d : Delivery) EXPECT_EQ(d.code, kBadArraySize) << c.what;
        // the bound, plus the own slots of refused classes (one per source line)
        EXPECT_LE(VtableSlotTable.size(), (1u << 20) + 1000) << c.what;
    }
}
