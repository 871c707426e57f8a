// Enums: enumerator values in the enclosing scope, forward declarations,
// anonymous enums, definition markers and the refusals with their places.
#include "unit_fixture.h"

#include "core/definition_markers.h"
#include "core/name_lookup.h"

using namespace units;
using namespace trees;

namespace {

// Checks enum parsing at two levels. Compile runs a source text as a whole unit, and the result is
// read back as rendered tree lines and formatted reports; other tests feed tokens to one parse
// function and inspect its outcome, error record, consumed tokens and the next token. Both levels
// work on the shared GlobalSpace and Delivery. The Compile loops do no reset of their own, so they
// rely on each Compile starting from empty tables, while tests that call a parse function add the
// symbols they need first.
class EnumTest : public UnitTest {};

TEST_F(EnumTest, EnumeratorsTakeTheirValuesInTheEnclosingScope) {
    // An enumerator without a value takes the previous one plus 1, so D after C = 10 is 11, and
    // 2147483647 is followed by -2147483648. Earlier names count at once: with B = 0, C = B + 5
    // gives 5 and F = C * 2 gives 10. Values are kept as signed 32-bit numbers, hence 4294967295
    // reads back as -1.
    struct Case {
        const char* text;
        std::vector<std::string> tree;
    } cases[] = {
        {"enum E { A, B, C = 10, D };", {"enum E { A = 0, B = 1, C = 10, D = 11 };"}},
        {"enum E { A = -1, B, C = B + 5, D = 'a', F = C * 2 };",
         {"enum E { A = -1, B = 0, C = 5, D = 97, F = 10 };"}},
        {"enum E { A, }; enum F { };", {"enum E { A = 0 };", "enum F {  };"}},
        {"enum E; enum E { A };", {"enum E { A = 0 };"}},
        {"enum E;", {"enum E;"}},
        {"enum E { A = 2147483647, B };", {"enum E { A = 2147483647, B = -2147483648 };"}},
        {"enum E { A = 4294967295 };", {"enum E { A = -1 };"}},
        {"enum E { A = 7 }; enum F { B = A + 1 };", {"enum E { A = 7 };", "enum F { B = 8 };"}},
        {"namespace N { enum E { A = 3 }; }", {"namespace N {", "  enum E { A = 3 };", "}"}},
        {"enum E { A } x;", {"enum E { A = 0 };", "E x;"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.text), ParseParsed) << c.text;
        EXPECT_EQ(Tree(), c.tree) << c.text;
        EXPECT_EQ(Reports(), std::vector<std::string>{}) << c.text;
    }
}

TEST_F(EnumTest, EnumRecordsAreFourBytesAtTheirNames) {
    Compile("\nenum E;\n\nenum E { A };");
    ASSERT_EQ(GlobalSpace.children.size(), 1u);
    const SymbolRecord& e = GlobalSpace.children.front();
    EXPECT_EQ(e.kind, SymEnum);
    EXPECT_EQ(e.state, 1u);
    EXPECT_EQ(e.address, 4);
    EXPECT_EQ(e.definitionLine, 4);
    const EnumeratorEntry* entry = nullptr;
    // An enumerator has no record of its own: the lookup answers with the enum's record and hands
    // the enumerator back through the entry pointer.
    EXPECT_EQ(LookupName("A", &GlobalSpace, LookupMembers, &entry, nullptr, nullptr), &e);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, 0);
}

TEST_F(EnumTest, AnonymousEnumsAreNamedByTheCounter) {
    // Read before compiling, because the two names are expected to use this value and the next
    // one. That keeps the test independent of how many anonymous enums were numbered earlier.
    uint32_t counter = AnonymousNameCounter;
    Compile("enum { X, Y };\nenum { Z };");
    char first[32], second[32];
    std::snprintf(first, sizeof first, "`無名枚舉_%.8X", counter);
    std::snprintf(second, sizeof second, "`無名枚舉_%.8X", counter + 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{std::string("enum ") + first + " { X = 0, Y = 1 };",
                                                std::string("enum ") + second + " { Z = 0 };"}));
    EXPECT_EQ(GlobalSpace.children.front().definitionLine, 1);
    EXPECT_EQ(GlobalSpace.children.back().definitionLine, 2);
}

TEST_F(EnumTest, DefinitionLeavesOneMarkerThatYieldsTheEnumAgain) {
    Feed("enum E { A, B } e;");
    SymbolRecord* record = nullptr;
    ASSERT_EQ(ParseEnumDefinition(&GlobalSpace, error, &record, consumed), ParseParsed);
    ASSERT_NE(record, nullptr);
    // The tokens from "enum" to "}" are replaced by a single marker, placed at the column of
    // "enum"; the "e" after it is left unread.
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(consumed[0].kind, TokenDefinitionMarker);
    EXPECT_EQ(consumed[0].text, MakeEnumDefinitionMarker(record));
    EXPECT_EQ(consumed[0].column, 0);
    EXPECT_EQ(NextText(), "e");

    // Backtracking over the definition reads the marker, not the body again.
    UnreadTokens(1, consumed.data());
    std::vector<Token> again;
    SymbolRecord* second = nullptr;
    ASSERT_EQ(ParseEnumDefinition(&GlobalSpace, error, &second, again), ParseParsed);
    EXPECT_EQ(second, record);
    EXPECT_EQ(GlobalSpace.children.size(), 1u);
    // Enumerators are stored in the enclosing scope, so a second reading of the body would show up
    // here as more than two entries.
    EXPECT_EQ(GlobalSpace.enumerators.size(), 2u);
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(EnumTest, ElaboratedSpecifierFindsOrDeclaresTheEnum) {
    SymbolRecord& n = Add(GlobalSpace, SymNamespace, "N");
    SymbolRecord& inner = Add(n, SymEnum, "In");
    inner.state = 1;
    Feed("enum N::In enum Fresh");
    SymbolRecord* record = nullptr;
    ASSERT_EQ(ParseElaboratedEnumSpecifier(consumed, &GlobalSpace, error, &record), ParseParsed);
    EXPECT_EQ(record, &inner);
    ASSERT_EQ(ParseElaboratedEnumSpecifier(consumed, &GlobalSpace, error, &record), ParseParsed);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Fresh");
    EXPECT_EQ(record->state, 0u);
    EXPECT_EQ(record->parent, &GlobalSpace);
    // The list grows over both calls: four tokens for "enum N::In" and two for "enum Fresh".
    EXPECT_EQ(consumed.size(), 6u);
}

TEST_F(EnumTest, RefusalsReachTheHostWithCodeTextAndPlace) {
    // Places are line:column with lines from 1 and columns from 0. Enumerators accepted before the
    // error stay, as A = 0 does in "enum E { A B };", and those after it are lost, as B is after A
    // = 2.5.
    struct Case {
        const char* text;
        std::vector<std::string> reports;
        std::vector<std::string> tree;
    } cases[] = {
        {"enum E { A = 2.5, B };", {"1:11 164: 枚举值必须是一个int型常数。"}, {"enum E {  };"}},
        {"enum E { A };\nenum F { A, B };", {"2:9 4: 'A':同名的符号已经存在。"},
         {"enum E { A = 0 };", "enum F {  };"}},
        {"enum E { A B };", {"1:11 5: 'B'不应该出现在此处。此处应该是一个','"},
         {"enum E { A = 0 };"}},
        {"enum E { A, 5 }; int after;", {"1:12 3: '5'不是一个有效的标识符。"},
         {"enum E { A = 0 };", "int after;"}},
        // The recovery skip stops after the body: the ";" is refused on its own.
        {"int x; enum x { A };",
         {"1:12 4: 'x':同名的符号已经存在。", "1:19 1: ';'不应该出现在此处。"}, {"int x;"}},
    };
    for (const Case& c : cases) {
        Compile(c.text);
        EXPECT_EQ(Reports(), c.reports) << c.text;
        EXPECT_EQ(Tree(), c.tree) << c.text;
    }
}

// The alternatives' own refusals, before the unit loop picks the furthest one.
TEST_F(EnumTest, StatementsGiveBackWithTheirErrors) {
    // In these rows a numeric outcome is the position of the refused token, counted from 1: "enum
    // F x;" fails at x, the third token, in column 7. The unit loop can compare such numbers
    // between alternatives.
    struct Case {
        const char* text;
        ParseOutcome (*parse)(SymbolRecord*, ErrorRecord&);
        ParseOutcome outcome;
        uint32_t code;
        int32_t column;
    } cases[] = {
        {"enum E { B };", ParseEnumDefinitionStatement, 2, 4, 5},
        {"enum V v;", ParseEnumDeclaration, 2, 15, 5},
        {"enum F x;", ParseEnumDefinitionStatement, 3, 5, 7},
        {"enum E { B } x;", ParseEnumDeclaration, 3, 5, 7},
        {"enum 5;", ParseEnumDeclaration, 2, 3, 5},
        {"union U;", ParseEnumDeclaration, 1, 1, 0},
    };
    for (const Case& c : cases) {
        ResetCoreTables();
        // E is already defined, so a second body for it is refused, and V is a name of the wrong
        // kind for "enum V". With these two symbols, a child count of 2 after the call proves that
        // the refused parse added nothing.
        Add(GlobalSpace, SymEnum, "E").state = 1;
        Add(GlobalSpace, SymVariable, "V");
        FeedUnit(c.text);
        EXPECT_EQ(c.parse(&GlobalSpace, error), c.outcome) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.column, static_cast<uint32_t>(c.column)) << c.text;
        // A refused alternative must put its tokens back so that the next one can start again at
        // the first word.
        EXPECT_EQ(NextText(), "enum" == std::string(c.text, 4) ? "enum" : "union") << c.text;
        EXPECT_EQ(GlobalSpace.children.size(), 2u) << c.text;
    }
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(EnumTest, NamesOfTheClassAreRefusedInItsScope) {
    SymbolRecord& base = AddClass(GlobalSpace, "Base");
    SymbolRecord& c = AddClass(GlobalSpace, "C");
    AddBase(c, base);
    FeedUnit("enum C { X };");
    EXPECT_EQ(ParseEnumDefinitionStatement(&c, error), 2);
    EXPECT_EQ(error.code, 41u);
    EXPECT_EQ(error.firstText, "C");
    FeedUnit("enum Base { Y };");
    EXPECT_EQ(ParseEnumDefinitionStatement(&c, error), 2);
    EXPECT_EQ(error.code, 45u);
    EXPECT_EQ(error.firstText, "Base");
    EXPECT_EQ(error.secondText, "Base");

    // A bad name for the enum itself comes back as an outcome, but a bad enumerator is reported
    // from inside the body and the statement still counts as parsed. D is kept, while F after the
    // refused C is skipped. The single report also shows that the two refusals above delivered
    // nothing.
    FeedUnit("enum E { D, C, F };");
    EXPECT_EQ(ParseEnumDefinitionStatement(&c, error), ParseParsed);
    EXPECT_EQ(Reports(), std::vector<std::string>{"1:12 41: 'C':类的成员不能与本类名称相同。"});
    EXPECT_EQ(EnumeratorsOf(c, c.children.back()), "D = 0");
    EXPECT_EQ(NextText(), "<end>");
}

}  // namespace
