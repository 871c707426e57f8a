// Base clauses: the access and virtual flags of each entry, where bases and
// their blocks sit, and the bases that are refused (with code, text and place).
#include "class_fixture.h"
#include "core/class_relations.h"
#include "parser/declarations/class_parser.h"

using namespace trees;

namespace {

// In the expected strings, each colon starts one base: an access number (0 public, 1 private, 2
// protected), the name, then after the @ a byte offset for an ordinary base or an index among the
// direct virtual bases for a virtual one. With no access word a class gives 1 and a struct gives
// 0.
TEST_F(ClassParserTest, BaseEntriesTakeTheirAccessAndVirtualFlags) {
    struct Case {
        const char* text;
        std::string derived;
    } cases[] = {
        {"struct B {}; class D : B {};", "D kind 3 access 0 state 1 : 1 B@0"},
        {"struct B {}; struct D : B {};", "D kind 3 access 0 state 1 : 0 B@0"},
        {"struct B {}; class D : protected B {};", "D kind 3 access 0 state 1 : 2 B@0"},
        {"struct A {}; struct B {}; class D : virtual public A, public virtual B {};",
         "D kind 3 access 0 state 1 : virtual 0 A@0 : virtual 0 B@1"},
        {"struct A {}; struct B {}; class D : A, virtual private B {};",
         // D's own virtual-base table pointer takes offset 0, so A moves up
         "D kind 3 access 0 state 1 : 1 A@4 : virtual 1 B@0"},
    };
    for (const Case& c : cases) {
        // The cases declare the same names again, so the tables must be emptied or the classes
        // would clash.
        ResetCoreTables();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        // D is declared last in every text, which is why the last member of the global scope is
        // the one compared.
        EXPECT_EQ(Members(GlobalSpace).back(), c.derived) << c.text;
    }
    EXPECT_TRUE(Delivery.empty());
}

// D gets a private base from its class key, E a public one from its struct key, while F and G
// override those defaults.
TEST_F(ClassParserTest, BaseAccessDecidesWhetherInheritedMembersAreReachable) {
    EXPECT_EQ(ParseUnit("struct B { int y; }; class D : B {}; struct E : B {};"
                        " class F : public B {}; struct G : protected B {};"),
              ParseEnd);
    EXPECT_TRUE(Delivery.empty());
    SymbolRecord* y = Child(*Child(GlobalSpace, "B"), "y");
    // The path lists the classes between the derived class and the member's owner; B is a direct
    // base, so it is empty.
    const BasePath direct;
    EXPECT_FALSE(CheckMemberAccess(Child(GlobalSpace, "D"), y, direct, &GlobalSpace));
    EXPECT_TRUE(CheckMemberAccess(Child(GlobalSpace, "E"), y, direct, &GlobalSpace));
    EXPECT_TRUE(CheckMemberAccess(Child(GlobalSpace, "F"), y, direct, &GlobalSpace));
    // Seen from the global scope, a protected base hides the member just as a private one does.
    EXPECT_FALSE(CheckMemberAccess(Child(GlobalSpace, "G"), y, direct, &GlobalSpace));
    // Inside the derived class the member is reachable whatever the base access.
    SymbolRecord* d = Child(GlobalSpace, "D");
    EXPECT_TRUE(CheckMemberAccess(d, y, direct, d));
}

// The clause has to add up sizes, slots and virtual-base entries at once. Slot blocks follow in
// written order: One takes 0 and 1, V takes 2, so Four would start at 3. Virtual-base entry 0 goes
// to the direct virtual base V, so the inherited blocks start at 1: One has none, V takes entry 1
// and Four takes 2 to 4.
TEST_F(ClassParserTest, BasesArePackedAndTheirBlocksFollowEachOther) {
    SymbolRecord& one = AddClass(GlobalSpace, "One", 1);
    SymbolRecord& four = AddClass(GlobalSpace, "Four", 4);
    SymbolRecord& v = AddClass(GlobalSpace, "V", 8);
    one.slotCount = 2;
    four.virtualBaseEntryCount = 3;
    v.slotCount = 1;
    v.virtualBaseEntryCount = 1;
    // The text starts behind the colon, where ReadBaseClause expects to begin.
    FeedUnit("One, virtual V, Four {");
    BaseClause clause;
    uint8_t templateFlag = 0;
    ASSERT_EQ(ReadBaseClause(&GlobalSpace, error, clause, consumed, AccessPublic, templateFlag),
              ParseParsed);
    ASSERT_EQ(clause.bases.size(), 3u);
    struct Expect {
        uint32_t offsetOrIndex, slotIndex, virtualBaseIndex;
    } expected[] = {{0, 0, 1}, {0, 2, 1}, {1, 3, 2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(clause.bases[i].offsetOrVirtualIndex, expected[i].offsetOrIndex) << i;
        EXPECT_EQ(clause.bases[i].slotIndex, expected[i].slotIndex) << i;
        EXPECT_EQ(clause.bases[i].virtualBaseIndex, expected[i].virtualBaseIndex) << i;
        // Reading the clause gives no base a second slot block, so this stays -1; class completion
        // fills it in when it copies a block again.
        EXPECT_EQ(clause.bases[i].primarySlotIndex, -1) << i;
    }
    EXPECT_EQ(clause.nonVirtualSize, 5u);  // 1 + 4, no alignment between bases
    EXPECT_EQ(clause.slotCount, 3u);
    EXPECT_EQ(clause.virtualBaseEntryCount, 5u);  // one direct virtual base, then 0 + 1 + 3
    EXPECT_EQ(clause.hasVirtualBases, 1u);
    // The brace must stay unread, because the class body begins with it.
    EXPECT_EQ(NextText(), "{");
}

TEST_F(ClassParserTest, ClassBodyStartsFromItsBaseClause) {
    EXPECT_EQ(ParseUnit("struct B { virtual void f(); virtual void g(); char c[2]; };"
                        "struct D : B { int x; };"),
              ParseEnd);
    SymbolRecord& d = *Child(GlobalSpace, "D");
    EXPECT_EQ(d.address, 12);  // B's table pointer and chars (rounded to 8), then x
    EXPECT_EQ(Child(GlobalSpace, "B")->slotCount, 2u);
    // D declares no virtual function, so its count is just the two slots taken over from B.
    EXPECT_EQ(d.slotCount, 2u);
    EXPECT_EQ(d.hasVirtualBases, 0u);
    EXPECT_FALSE(ClassesBeingDefined.count(&d));
}

// A refusal must still leave a usable class: the base list is dropped as a whole, even when an
// earlier entry was good, as the first A in "A, A".
TEST_F(ClassParserTest, RefusedBasesAreReportedAndTheBodySkipped) {
    struct Case {
        const char* text;
        int32_t code;
        std::string line;
        // Counted from 0 and pointing at the offending token: in "struct D : D" that is the second
        // D at 11. For the union it is the colon at 8, so U, which is declared nowhere, never gets
        // a message of its own.
        int32_t column;
    } cases[] = {
        {"struct A {}; class D : A, A { int x; };", 189, "'A':该基类被重复声明。", 26},
        {"struct A {}; class D : public private A { int x; };", 270, "基类修饰词重复或冲突。",
         30},
        {"struct A {}; class D : virtual A, virtual virtual A { int x; };", 270,
         "基类修饰词重复或冲突。", 42},
        {"struct D : D { int x; };", 165, "'D'是一个尚未定义的类。", 11},
        {"class F; class D : F { int x; };", 165, "'F'是一个尚未定义的类。", 19},
        {"int i; class D : i { int x; };", 10, "'i'不是一个类。", 17},
        {"union D : U { int x; };", 8, "共用体不能从基类继承。", 8},
        {"struct A {}; struct D : A int x; { int y; };", 5,
         "'int'不应该出现在此处。此处应该是一个'{'", 26},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        Delivery.clear();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        ASSERT_FALSE(Delivery.empty()) << c.text;
        // The first report alone is compared; the loop does not limit how many follow.
        EXPECT_EQ(Delivery[0].code, c.code) << c.text;
        EXPECT_EQ(Delivery[0].lines[0], c.line) << c.text;
        EXPECT_EQ(Delivery[0].columns[0], c.column) << c.text;
        // The class is defined, empty and without bases.
        SymbolRecord* d = Child(GlobalSpace, "D");
        ASSERT_NE(d, nullptr) << c.text;
        EXPECT_EQ(d->state, 1u) << c.text;
        EXPECT_TRUE(d->bases.empty()) << c.text;
        // This holds for the last case too, where x stands before the brace instead of inside it.
        EXPECT_EQ(Child(*d, "x"), nullptr) << c.text;
    }
}

TEST_F(ClassParserTest, TypedefOfAClassNamesItsClass) {
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& alias = Add(GlobalSpace, SymTypedef, "Alias");
    alias.type = MakeRecordType(&b);
    SymbolRecord& number = Add(GlobalSpace, SymTypedef, "Number");
    number.type = MakeFundamentalType(KindInt);
    EXPECT_EQ(ParseUnit("struct D : Alias {}; struct E : Number {};"), ParseEnd);
    ASSERT_EQ(Child(GlobalSpace, "D")->bases.size(), 1u);
    // The entry points at the class behind the typedef, so later steps never meet the alias as a
    // base.
    EXPECT_EQ(Child(GlobalSpace, "D")->bases[0].baseClass, &b);
    // Number leads to int, which gives the same code as naming a variable as a base.
    ASSERT_EQ(Codes(), std::vector<int32_t>{10});
    ASSERT_EQ(Delivery[0].lines.size(), 2u);
    EXPECT_EQ(Delivery[0].lineNumbers[1], -1);  // no related record for a typedef
}

// Nested classes wait for their first use, so P may name Q before Q is declared. The member p then
// forces P, P forces Q, and Q finds P still being defined. That innermost step is the one refused,
// after which both classes can finish.
TEST_F(ClassParserTest, CyclesThroughNestedClassesEndWithOneRefusal) {
    EXPECT_EQ(ParseUnit("struct O { struct P : Q {}; struct Q : P {}; P p; };"), ParseEnd);
    EXPECT_EQ(Codes(), std::vector<int32_t>{165});
    SymbolRecord& o = *Child(GlobalSpace, "O");
    EXPECT_EQ(Child(o, "P")->state, 1u);
    EXPECT_EQ(Child(o, "Q")->state, 1u);
    EXPECT_TRUE(ClassesBeingDefined.empty());
}

TEST_F(ClassParserTest, ClassContainingItselfIsRefused) {
    struct Case {
        const char* text;
        std::vector<int32_t> codes;
    } cases[] = {
        {"struct S { S s; };", {165}},
        {"struct S { S* p; S& r; S f(); };", {}},
        {"struct O { struct I { O o; }; I i; };", {165}},
        {"struct O { struct I { I i; }; I i; };", {165}},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        Delivery.clear();
        EXPECT_EQ(ParseUnit(c.text), ParseEnd) << c.text;
        EXPECT_EQ(Codes(), c.codes) << c.text;
        // The refusal path has to take the class out of this table as well, or it would look
        // unfinished from then on.
        EXPECT_TRUE(ClassesBeingDefined.empty()) << c.text;
    }
}

}  // namespace
