// Declarations introduced by "typename", in the unit's loop and in blocks.
#include "statements/statement_fixture.h"

namespace {

class TypenameDeclarationTest : public StatementTest {};

// "typename" type ";" is consumed with nothing declared; with a declarator
// after the type it is an ordinary declaration, tried next.
TEST_F(TypenameDeclarationTest, OnlyATypeAndASemicolonIsOne) {
    ASSERT_EQ(ParseUnit("typename I;\ntypename I z;\n"), ParseParsed);
    EXPECT_EQ(units::Reports(), std::vector<std::string>{});
    SymbolRecord* z = FindChildByName(GlobalSpace, "z");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(Declaration(z->type, z->name), "int z");

    ASSERT_EQ(ParseBody("{ typename I; typename I w; w = 1; }"), ParseParsed);
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_EQ(Printed(), "{(w = 1) L2 ~w@2}");
}

TEST_F(TypenameDeclarationTest, OtherTokensAreGivenBackWithTheirError) {
    FeedUnit("typename I x;");
    ErrorRecord e;
    EXPECT_EQ(ParseTypenameDeclaration(&GlobalSpace, e), 3);
    EXPECT_EQ(e.code, uint32_t(kExpectedOtherToken));
    EXPECT_EQ(e.firstText, "x");
    EXPECT_EQ(e.secondText, ";");
    EXPECT_EQ(NextText(), "typename");

    FeedUnit("int y;");
    EXPECT_EQ(ParseTypenameDeclaration(&GlobalSpace, e), 1);
    EXPECT_EQ(e.code, uint32_t(kUnexpectedToken));
    EXPECT_EQ(e.firstText, "int");
    EXPECT_EQ(NextText(), "int");
}

TEST_F(TypenameDeclarationTest, NoTypeAfterTypenameIsReported) {
    ASSERT_EQ(ParseUnit("typename a; int after;"), ParseParsed);
    EXPECT_EQ(Codes().size(), 1u);
    EXPECT_NE(FindChildByName(GlobalSpace, "after"), nullptr);
}

}  // namespace
