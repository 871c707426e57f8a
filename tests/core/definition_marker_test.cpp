// Definition markers resolve only to records this compile entered.
#include <gtest/gtest.h>

#include "core/definition_markers.h"
#include "core/symbol_record.h"
#include "core/symbol_tree_builders.h"

namespace {

// Enters class and enum records, asks for their markers and checks that resolving a marker gives
// back the same record. Both kinds draw their numbers from one sequence that starts again at 1
// after ResetCoreTables, so the exact texts depend on the reset that opens each test and on the
// order of the Make calls. Asking again for a record already entered reuses its number, and after
// a reset an old marker resolves to nullptr.
TEST(DefinitionMarkerTest, MarkersNameTheRecordsEntered) {
    ResetCoreTables();
    SymbolRecord& cls = trees::AddClass(GlobalSpace, "A");
    SymbolRecord& en = trees::Add(GlobalSpace, SymEnum, "E");
    std::string classMarker = MakeClassDefinitionMarker(&cls, 'S');
    std::string enumMarker = MakeEnumDefinitionMarker(&en);
    EXPECT_EQ(classMarker, "`類定義_S00000001");
    EXPECT_EQ(enumMarker, "`枚舉定義_00000002");
    EXPECT_EQ(MakeClassDefinitionMarker(&cls, 'C'), "`類定義_C00000001");  // entered once
    EXPECT_TRUE(IsDefinitionMarker(classMarker));
    EXPECT_EQ(ResolveDefinitionMarker(classMarker), &cls);
    EXPECT_EQ(ResolveDefinitionMarker(enumMarker), &en);
    ResetCoreTables();
    EXPECT_EQ(ResolveDefinitionMarker(classMarker), nullptr);
}

TEST(DefinitionMarkerTest, ForgedOrMalformedMarkersResolveToNothing) {
    ResetCoreTables();
    SymbolRecord& cls = trees::AddClass(GlobalSpace, "A");
    MakeClassDefinitionMarker(&cls, 'C');
    // Number 1 is entered for a class, and each text misses it in one way: a number not entered,
    // seven or nine digits, a last character that is no digit, a cut-off marker, the enum prefix
    // on the class's number, number 0, or no prefix.
    for (const char* text : {"`類定義_C00000002", "`類定義_C0804A0F0", "`類定義_C0000001",
                             "`類定義_C000000010", "`類定義_C0000000g", "`類定義_", "`類定義_C",
                             "`枚舉定義_00000001", "`類定義_C00000000", "x"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ResolveDefinitionMarker(text), nullptr);
    }
    ResetCoreTables();
}

TEST(DefinitionMarkerTest, AMarkerResolvesOnlyToARecordOfItsOwnKind) {
    ResetCoreTables();
    SymbolRecord& cls = trees::AddClass(GlobalSpace, "A");
    SymbolRecord& en = trees::Add(GlobalSpace, SymEnum, "E");
    MakeClassDefinitionMarker(&cls, 'C');  // number 1
    MakeEnumDefinitionMarker(&en);         // number 2
    struct Case {
        const char* text;
        SymbolRecord* resolved;
    } cases[] = {
        {"`類定義_C00000001", &cls},
        {"`枚舉定義_00000002", &en},
        {"`類定義_C00000002", nullptr},  // the enum's number behind the class prefix
        {"`枚舉定義_00000001", nullptr},  // the class's number behind the enum prefix
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveDefinitionMarker(c.text), c.resolved) << c.text;
    ResetCoreTables();
}

}  // namespace
