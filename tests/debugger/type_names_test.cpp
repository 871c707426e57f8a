/*
 * Checks the queries that turn type handles of the loaded sample program into text: struct names,
 * member names by position and enumerator names by value. Handles come from records looked up by
 * path, and wrong handles are made by shifting one or taking another kind of record. Returned
 * strings belong to the caller, who frees them with delete[], and a query that finds nothing sets
 * its output to null.
 */
#include "core/class_relations.h"
#include "debugger/sample_program.h"

namespace dbg {
namespace {

using TypeNamesTest = SampleProgramTest;

std::string StructName(uint32_t handle) {
    // Not null at the start, so a query that left the output untouched would not pass for one that
    // found nothing.
    char* name = reinterpret_cast<char*>(1);
    FormatStructName(handle, &name);
    std::string out = name ? name : "<null>";
    delete[] name;
    return out;
}

// The member names of a class by position, until the first false.
std::vector<std::string> MemberNames(uint32_t handle) {
    std::vector<std::string> names;
    // No upper bound: the query must return false once the positions run out.
    for (uint32_t i = 0;; ++i) {
        char* name = reinterpret_cast<char*>(1);
        if (!FindStructMemberName(handle, i, &name)) {
            EXPECT_EQ(name, nullptr);
            return names;
        }
        names.push_back(name);
        delete[] name;
    }
}

TEST_F(TypeNamesTest, OnlyHandlesOfLoadedClassesAreStructs) {
    for (uint32_t small = 0; small < 16; ++small) EXPECT_FALSE(IsStructHandle(small));
    uint32_t c = Handle({"N", "C"});
    EXPECT_TRUE(IsStructHandle(c));
    EXPECT_FALSE(IsStructHandle(Handle({"N", "Colour"})));
    EXPECT_FALSE(IsStructHandle(c + 4));  // inside a record, but not a handle
    EXPECT_FALSE(IsStructHandle(HandleOf(Loaded({"N", "counter"}))));
    EXPECT_FALSE(IsStructHandle(0x12345678));
}

TEST_F(TypeNamesTest, NamesOfClassesAndEnums) {
    EXPECT_EQ(StructName(Handle({"N", "Multi"})), "Multi");
    EXPECT_EQ(StructName(Handle({"N", "Colour"})), "Colour");
    EXPECT_EQ(StructName(Handle({"N", "C"}) + 4), "<null>");
    EXPECT_EQ(StructName(3), "<null>");
}

// Direct bases take the first positions and data members follow, so in Multi Left is 0, Right is 1
// and m is 2.
TEST_F(TypeNamesTest, MemberNamesListBasesInBracesThenDataMembers) {
    EXPECT_EQ(MemberNames(Handle({"N", "Multi"})),
              (std::vector<std::string>{"{Left}", "{Right}", "m"}));
    // the static member, the functions and the enum have no position
    EXPECT_EQ(MemberNames(Handle({"N", "C"})),
              (std::vector<std::string>{"x", "flags", "y", "next"}));
    EXPECT_EQ(MemberNames(Handle({"N", "Colour"})), std::vector<std::string>{});
    SymbolRecord* c = Loaded({"N", "C"});
    SymbolRecord* member = nullptr;
    // The result tells what was found: 0 is a data member, -1 a position past the end and -2 a
    // base, described through the third argument. C has no bases, so null is passed there.
    EXPECT_EQ(FindClassMemberByIndex(*c, 3, nullptr, &member), 0);
    EXPECT_EQ(member, Loaded({"N", "C", "next"}));
    EXPECT_EQ(FindClassMemberByIndex(*c, 4, nullptr, &member), -1);
    SymbolRecord* multi = Loaded({"N", "Multi"});
    TypeDesc base;
    EXPECT_EQ(FindClassMemberByIndex(*multi, 1, &base, &member), -2);
    EXPECT_EQ(base.base.record, Loaded({"N", "Right"}));
    EXPECT_TRUE(base.modifiers.empty());
    EXPECT_EQ(FindClassMemberByIndex(*multi, 2, &base, &member), 0);
    EXPECT_EQ(member, Loaded({"N", "Multi", "m"}));
}

// Green and Blue both have the value 5, and the one declared first wins.
TEST_F(TypeNamesTest, EnumeratorOfAValueIsTheFirstWithIt) {
    struct Case {
        std::initializer_list<const char*> path;
        int32_t value;
        const char* name;  // null: none
    } cases[] = {
        {{"N", "Colour"}, 0, "Red"},
        {{"N", "Colour"}, 5, "Green"},
        {{"N", "Colour"}, 1, nullptr},
        {{"N", "C", "Mode"}, 1, "On"},  // kept by the enclosing class
        {{"N", "C", "Mode"}, 0, nullptr},
    };
    for (const Case& c : cases) {
        char* name = reinterpret_cast<char*>(1);
        bool found = FindEnumValueName(HandleOf(Loaded(c.path)), c.value, &name);
        EXPECT_EQ(found, c.name != nullptr) << c.value;
        if (c.name) {
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        delete[] name;
    }
    char* name = nullptr;
    EXPECT_FALSE(FindEnumValueName(Handle({"N", "C"}), 0, &name));  // a class is no enum
}

}  // namespace
}  // namespace dbg
