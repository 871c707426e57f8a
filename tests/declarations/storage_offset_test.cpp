// Where members, union members, locals and globals are placed: offsets, bit
// masks, the size and free-bit counters, and the object-size limit.
#include <gtest/gtest.h>

#include "class_builders.h"
#include "parser/declarations/declaration_tables.h"
#include "parser/declarations/storage.h"
#include "parser/declarations/storage_offsets.h"

using namespace classes;
using namespace trees;

namespace {

// Places variables one at a time and checks the offset, bit mask and running size that result.
// Place adds a variable to a scope and calls AssignStorageOffset, which puts the offset in the
// variable's `address` and the mask in its `secondWord`. On a class the same two fields hold the
// size so far and the bits still free in its last byte; globals and statics use the counters in
// Storage instead. Each placement goes on from what the previous one left, so the order of calls
// is part of the expected numbers.
TypeDesc BitField(int32_t width, uint32_t kind = KindInt) {
    TypeDesc t = Type(kind);
    t.modifiers.emplace_back(ModBitField, static_cast<uint32_t>(width));
    return t;
}

class StorageOffsetTest : public ::testing::Test {
protected:
    // The section counters and the global space outlive a test. Expected offsets such as 0 for the
    // first global hold only when both start fresh.
    void SetUp() override {
        ResetGlobalSpace();
        ResetDeclarationTables();
    }
    void TearDown() override {
        ResetGlobalSpace();
        ResetDeclarationTables();
    }
    // A class of size 0 being filled.
    SymbolRecord& NewClass(const char* name, uint32_t unionFlag = 0) {
        SymbolRecord& c = AddClass(GlobalSpace, name, 0);
        c.unionFlag = unionFlag;
        // No free bits yet; a leftover count here would be taken for room behind an earlier bit
        // field.
        c.secondWord = 0;
        return c;
    }
    // Declares and places a variable of `type` in `scope`.
    SymbolRecord& Place(SymbolRecord& scope, const char* name, const TypeDesc& type,
                        uint32_t flags = 0, uint32_t section = 2) {
        SymbolRecord& v = Add(scope, SymVariable, name);
        v.type = type;
        v.flags = flags;
        // Must be set before the offset is assigned, because it selects the counter: 2 is writable
        // data, 3 zero-filled data and 4 read-only data.
        v.sectionWord.word = section;
        placed = AssignStorageOffset(v);
        return v;
    }
    // Result of the latest Place call only, so it has to be checked before the next one.
    bool placed = false;
};

struct Member {
    TypeDesc type;
    int32_t offset;
    uint32_t mask;  // checked for bit fields and union members
};

// A bit field's mask applies to the 32-bit word at its offset. In "3, 5, 1, 9, 16" the first four
// fields use 18 bits, and 16 more would pass bit 32 of the word at 0. The last field therefore
// starts at byte 2, bit 2, with mask 0xFFFF << 2 = 0x3FFFC. The total of 34 bits takes 5 bytes and
// leaves 40 - 34 = 6 bits free.
TEST_F(StorageOffsetTest, StructMembersAndBitFields) {
    // The 12-byte class is placed on a multiple of 4: after one char it starts at 4, and the size
    // becomes 16.
    SymbolRecord& s12 = AddClass(GlobalSpace, "S12", 12);
    struct Case {
        const char* what;
        std::vector<Member> members;
        int32_t size;
        uint32_t freeBits;
    } cases[] = {
        {"3, 5, 1 then short",
         {{BitField(3), 0, 0x7}, {BitField(5), 0, 0xF8}, {BitField(1), 0, 0x100},
          {Type(KindShort), 2, 0}},
         4, 0},
        {"3, 5, 1, 9, 16",
         {{BitField(3), 0, 0x7}, {BitField(5), 0, 0xF8}, {BitField(1), 0, 0x100},
          {BitField(9), 0, 0x3FE00}, {BitField(16, KindUnsignedInt), 2, 0x3FFFC}},
         5, 6},
        {"3 then 32 spans a fresh word",
         {{BitField(3), 0, 0x7}, {BitField(32), 1, 0xFFFFFFFF}},
         5, 0},
        {"32, 32", {{BitField(32), 0, 0xFFFFFFFF}, {BitField(32), 4, 0xFFFFFFFF}}, 8, 0},
        {"8 fills its byte", {{BitField(8), 0, 0xFF}, {BitField(1), 0, 0x100}}, 2, 7},
        {"char c; int i", {{Type(KindChar), 0, 0}, {Type(KindInt), 4, 0}}, 8, 0},
        {"char c; short s", {{Type(KindChar), 0, 0}, {Type(KindShort), 2, 0}}, 4, 0},
        {"char c[3]; char d", {{ArrayOf(Type(KindChar), 3), 0, 0}, {Type(KindChar), 3, 0}}, 4, 0},
        {"char c; short s[3]; char d",
         {{Type(KindChar), 0, 0}, {ArrayOf(Type(KindShort), 3), 2, 0}, {Type(KindChar), 8, 0}},
         9, 0},
        {"char c; S12 s", {{Type(KindChar), 0, 0}, {ClassType(s12), 4, 0}}, 16, 0},
        {"bit field then char", {{BitField(3), 0, 0x7}, {Type(KindChar), 1, 0}}, 2, 0},
        {"char then bit field", {{Type(KindChar), 0, 0}, {BitField(3), 0, 0x700}}, 2, 5},
    };
    for (const Case& c : cases) {
        SymbolRecord& cls = NewClass(c.what);
        for (const Member& m : c.members) {
            SymbolRecord& v = Place(cls, "m", m.type);
            EXPECT_TRUE(placed) << c.what;
            EXPECT_EQ(v.address, m.offset) << c.what;
            // The table holds 0 as the mask of ordinary struct members, and that value is not
            // compared.
            if (m.type.modifiers.size() == 1 && m.type.modifiers[0].kind == ModBitField) {
                EXPECT_EQ(v.secondWord, m.mask) << c.what;
            }
        }
        // The running size carries no padding at the end: char, short[3], char gives 9, not 10.
        EXPECT_EQ(cls.address, c.size) << c.what;
        EXPECT_EQ(cls.secondWord, c.freeBits) << c.what;
    }
}

// A union member that is no bit field gets the full mask, and a bit field starts at bit 0, so
// width 5 gives 0x1F. The size stays at 7 from the char array, neither lowered by the later,
// smaller members nor rounded up to 8.
TEST_F(StorageOffsetTest, UnionMembersShareOffsetZero) {
    SymbolRecord& u = NewClass("U", 1);
    std::vector<Member> members = {{Type(KindInt), 0, 0xFFFFFFFF},
                                   {ArrayOf(Type(KindChar), 7), 0, 0xFFFFFFFF},
                                   {BitField(5), 0, 0x1F},
                                   {Type(KindShort), 0, 0xFFFFFFFF}};
    for (const Member& m : members) {
        SymbolRecord& v = Place(u, "m", m.type);
        EXPECT_EQ(v.address, 0);
        EXPECT_EQ(v.secondWord, m.mask);
    }
    EXPECT_EQ(u.address, 7);  // the largest member
}

TEST_F(StorageOffsetTest, LocalsWaitGlobalsAndStaticsUseTheirSection) {
    SymbolRecord& f = AddFunction(GlobalSpace, "f");
    SymbolRecord& block = AddBlock(f);
    // -1 marks a local whose place is not decided yet, in the function itself as well as in a
    // nested block.
    EXPECT_EQ(Place(f, "a", Type(KindInt)).address, -1);
    EXPECT_EQ(Place(block, "b", Type(KindInt)).address, -1);
    // A static local lives in its section like a global.
    EXPECT_EQ(Place(block, "s", Type(KindChar), FlagStatic, 3).address, 0);
    EXPECT_EQ(Storage.ZeroFilledDataSize, 1u);

    EXPECT_EQ(Place(GlobalSpace, "c", Type(KindChar), 0, 2).address, 0);
    EXPECT_EQ(Place(GlobalSpace, "i", Type(KindInt), 0, 2).address, 4);
    // The int ends at 8, so the 4-bit field opens byte 8, making the size 9 with 4 bits left free.
    EXPECT_EQ(Place(GlobalSpace, "k", BitField(4), 0, 2).address, 8);
    EXPECT_EQ(Storage.WritableDataSize, 9u);
    EXPECT_EQ(Storage.WritableDataFreeBits, 4u);
    EXPECT_EQ(Place(GlobalSpace, "r", Type(KindDouble), 0, 4).address, 0);
    EXPECT_EQ(Place(GlobalSpace, "q", Type(KindShort), 0, 4).address, 8);
    EXPECT_EQ(Storage.ReadOnlyDataSize, 10u);

    SymbolRecord& cls = NewClass("C");
    Place(cls, "x", Type(KindInt));
    // Section 3 already holds one byte from the static local `s`, so the int is aligned up to 4
    // and the section grows to 8.
    EXPECT_EQ(Place(cls, "shared", Type(KindInt), FlagStatic, 3).address, 4);
    EXPECT_EQ(cls.address, 4);  // the static member takes no room in the class
    EXPECT_EQ(Storage.ZeroFilledDataSize, 8u);
}

// A place never grows past 0x7FFFFFFF bytes: the member that would pass the
// limit is refused and nothing moves.
TEST_F(StorageOffsetTest, PlacesStopAtTheObjectSizeLimit) {
    SymbolRecord& cls = NewClass("Big");
    Place(cls, "a", ArrayOf(Type(KindChar), 0x7FFFFFF0));
    ASSERT_TRUE(placed);
    // Twelve bytes from 0x7FFFFFF0 end at 0x7FFFFFFC, still within the limit.
    SymbolRecord& i = Place(cls, "i", ArrayOf(Type(KindInt), 3));
    EXPECT_TRUE(placed);
    EXPECT_EQ(i.address, 0x7FFFFFF0);
    SymbolRecord& j = Place(cls, "j", Type(KindInt));
    EXPECT_FALSE(placed);  // 0x7FFFFFFC + 4 passes the limit
    EXPECT_EQ(j.address, -1);
    EXPECT_EQ(cls.address, 0x7FFFFFFC);
    // Nine bits need two bytes, giving size 0x7FFFFFFE with 7 bits free. The next field fits into
    // those bits, so the size does not move.
    Place(cls, "c", BitField(9));
    EXPECT_TRUE(placed);
    Place(cls, "d", BitField(7));
    EXPECT_TRUE(placed);  // fills the last byte
    EXPECT_EQ(cls.address, 0x7FFFFFFE);
    EXPECT_EQ(Place(cls, "e", Type(KindChar)).address, 0x7FFFFFFE);
    // The char has brought the size to exactly the limit, which is allowed. With no free bits
    // left, even a single bit would need another byte.
    Place(cls, "b", BitField(1));
    EXPECT_FALSE(placed);
    EXPECT_EQ(cls.address, 0x7FFFFFFF);

    SymbolRecord& u = NewClass("BigUnion", 1);
    // In 32 bits this size would wrap to 0 and seem to fit, so the check needs the wide size.
    Place(u, "huge", ArrayOf(ArrayOf(Type(KindInt), 0x10000), 0x10000));  // 2^34 bytes
    EXPECT_FALSE(placed);
    EXPECT_EQ(u.address, 0);

    Place(GlobalSpace, "g", ArrayOf(Type(KindChar), 0x7FFFFFFE), 0, 3);
    EXPECT_TRUE(placed);
    // 0x7FFFFFFE is already even, so the short would end at 0x80000000, one past the limit.
    Place(GlobalSpace, "h", Type(KindShort), 0, 3);
    EXPECT_FALSE(placed);
    EXPECT_EQ(Storage.ZeroFilledDataSize, 0x7FFFFFFEu);
}

TEST_F(StorageOffsetTest, ClassWithoutSizeStartsAtZero) {
    SymbolRecord& cls = NewClass("Unplaced");
    // -1 stands for a class with no size yet and must count as 0, not as an offset to continue
    // from.
    cls.address = -1;
    EXPECT_EQ(Place(cls, "i", Type(KindInt)).address, 0);
    EXPECT_TRUE(placed);
    EXPECT_EQ(cls.address, 4);
}

TEST_F(StorageOffsetTest, WideSizesDoNotWrap) {
    EXPECT_EQ(WideSizeOfType(ArrayOf(Type(KindInt), 0x40000000)), 0x100000000ull);
    EXPECT_EQ(WideSizeOfType(ArrayOf(ArrayOf(Type(KindDouble), 3), 5)), 120u);
    // An array of unknown bound counts as one element.
    EXPECT_EQ(WideSizeOfType(ArrayOf(Type(KindInt), static_cast<uint32_t>(UnknownArrayBound))), 4u);
    TypeDesc pointers = Type(KindDouble);
    pointers.modifiers.emplace_back(ModPointer);
    // The elements are 4-byte pointers, so the 8 bytes of the double they point to must not enter
    // the product.
    EXPECT_EQ(WideSizeOfType(ArrayOf(pointers, 0x40000000)), 0x100000000ull);
}

}  // namespace
