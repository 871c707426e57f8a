/*
 * Checks that token text and token kind agree in both directions: the kinds from KwAsm up to
 * TokenKindCount are turned into text and classified back, while texts outside those tables are
 * listed by hand with the class they must get. The later tests cover definition markers,
 * recognised by their prefix, and tokens whose text is replaced after creation.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/definition_markers.h"
#include "core/token.h"
#include "core/token_kinds.h"

namespace {

TEST(TokenKindTest, EveryWordAndPunctuatorClassifiesAsItsOwnKind) {
    size_t words = 0;
    // Kinds are walked as plain integers, so the enum must have no gaps in this range; a kind
    // without text stops the test at once.
    for (int k = KwAsm; k < TokenKindCount; ++k) {
        TokenKind kind = static_cast<TokenKind>(k);
        std::string text = TokenKindText(kind);
        ASSERT_FALSE(text.empty()) << k;
        EXPECT_EQ(ClassifyTokenText(text), kind) << text;
        if (IsKeywordKind(kind)) ++words;
    }
    EXPECT_EQ(words, 63u);
    // The table ends with an empty string, and its order must follow the enum: entry 0 is KwAsm,
    // entry 1 the next kind.
    for (size_t i = 0; ReservedWords[i][0]; ++i)
        EXPECT_EQ(ClassifyTokenText(ReservedWords[i]), KwAsm + static_cast<int>(i));
}

TEST(TokenKindTest, TextsOutsideTheTablesGetTheirClass) {
    struct Case {
        std::string text;
        TokenKind kind;
    } cases[] = {
        {"x", TokenIdentifier},           {"While", TokenIdentifier},
        {"whilex", TokenIdentifier},      {"whil", TokenIdentifier},
        {"_asmx", TokenIdentifier},       {"__FILE__", TokenIdentifier},
        {"$", TokenIdentifier},           {"名字", TokenIdentifier},
        {"reinterpret_casts", TokenIdentifier},
        {std::string("if\0", 3), TokenIdentifier},
        {"0", TokenNumber},               {"0x1F", TokenNumber},
        {"1e+5", TokenNumber},            {".5", TokenNumber},
        {"'a'", TokenCharLiteral},        {"\"s\"", TokenStringLiteral},
        {"", TokenOther},                 {"@", TokenOther},
        {"`宏定義判斷_true", TokenOther}, {"....", TokenOther},
        {"->>", TokenOther},              {"=!", TokenOther},
    };
    // The three-byte text, "if" plus a null byte, catches a classifier that stops at the null and
    // sees the keyword.
    for (const Case& c : cases) EXPECT_EQ(ClassifyTokenText(c.text), c.kind) << c.text;
}

TEST(TokenKindTest, DefinitionMarkersAndTheirPrefixes) {
    EXPECT_EQ(ClassifyTokenText(std::string(ClassMarkerPrefix) + "C00000001"),
              TokenDefinitionMarker);
    EXPECT_EQ(ClassifyTokenText(std::string(EnumMarkerPrefix) + "00000001"),
              TokenDefinitionMarker);
    // A text cut inside a prefix is no marker.
    std::string cut(ClassMarkerPrefix);
    cut.pop_back();
    EXPECT_EQ(ClassifyTokenText(cut), TokenOther);
}

TEST(TokenKindTest, MakeTokenAndSetTokenTextKeepTheKindWithTheText) {
    Token t = MakeToken("class", 1, 2, 3);
    EXPECT_EQ(t.kind, KwClass);
    EXPECT_EQ(t.file, 1);
    EXPECT_EQ(t.line, 2);
    EXPECT_EQ(t.column, 3);
    SetTokenText(t, ">>=");
    EXPECT_EQ(t.kind, PunctShiftRightAssign);
    SetTokenText(t, "~X");
    EXPECT_EQ(t.kind, TokenOther);
    EXPECT_EQ(Token().kind, TokenUnset);
}

}  // namespace
