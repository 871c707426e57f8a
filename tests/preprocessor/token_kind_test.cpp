// Every token a parser receives carries the kind of its final text.
#include "preprocessor_fixture.h"

namespace {

std::vector<TokenKind> Kinds(const std::vector<Token>& tokens) {
    std::vector<TokenKind> kinds;
    for (const Token& t : tokens) kinds.push_back(t.kind);
    return kinds;
}

TEST_F(PreprocessorTest, LexedExpandedAndPredefinedTokensCarryTheirKinds) {
    // K arrives as KwClass, the kind of its body, and F(.5) as a number, >>= and a number.
    // __LINE__ yields a number and __FILE__ a string literal. The last # is not first on its line,
    // so it comes out as a token and starts no directive.
    Open("#define K class\n#define F(a) a >>= 1\n"
         "K x F(.5) __LINE__ __FILE__ 'c' ...; #\n");
    EXPECT_EQ(Kinds(ReadAll()),
              (std::vector<TokenKind>{KwClass, TokenIdentifier, TokenNumber,
                                      PunctShiftRightAssign, TokenNumber, TokenNumber,
                                      TokenStringLiteral, TokenCharLiteral, PunctEllipsis,
                                      PunctSemicolon, PunctHash}));
}

TEST_F(PreprocessorTest, EveryPunctuatorAndWordLexesAsItsKind) {
    std::string source = "x";  // no '#' at the start of the line
    std::vector<TokenKind> expected{TokenIdentifier};
    // The kinds from KwAsm up to TokenKindCount are walked as consecutive values, so each needs a
    // text that lexes back to it.
    for (int k = KwAsm; k < TokenKindCount; ++k) {
        // The space keeps neighbours such as > and = from joining into one token.
        source += ' ';
        source += TokenKindText(static_cast<TokenKind>(k));
        expected.push_back(static_cast<TokenKind>(k));
    }
    Open(source);
    std::vector<Token> tokens = ReadAll();
    EXPECT_EQ(Kinds(tokens), expected);
    for (size_t i = 1; i < tokens.size(); ++i)
        EXPECT_EQ(tokens[i].text, TokenKindText(tokens[i].kind));
}

TEST_F(PreprocessorTest, HandMadeTokensAreClassifiedWhenDelivered) {
    Open("a");
    // Only the texts are set here, so the kinds have to be worked out at delivery.
    std::vector<Token> replayed(2);
    replayed[0].text = "while";
    replayed[1].text = "::";
    SavedTokenReplay saved = BeginTokenReplay(replayed);
    Token t;
    ASSERT_TRUE(ReadTokenInto(t));
    EXPECT_EQ(t.kind, KwWhile);
    ASSERT_TRUE(ReadTokenInto(t));
    EXPECT_EQ(t.kind, PunctScope);
    EndTokenReplay(saved);
    Token given;
    given.text = "{";
    // The replay has ended, so the brace comes out ahead of the file's still unread a.
    UnreadTokens(1, &given);
    ASSERT_TRUE(ReadTokenInto(t));
    EXPECT_EQ(t.kind, PunctOpenBrace);
    ASSERT_TRUE(ReadTokenInto(t));
    EXPECT_EQ(t.kind, TokenIdentifier);
}

}  // namespace
