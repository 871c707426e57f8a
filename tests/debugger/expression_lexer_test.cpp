/*
 * Checks how expression text is cut into tokens, first as whole lists through
 * TokenizeExpressionText, then one step at a time through ScanExpressionToken. Names and literals
 * may hold double-byte characters, which must stay in one piece. Broken text makes the tokenizer
 * return false and leaves a code in the error record, with the offending byte for an illegal
 * character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostic_codes.h"
#include "debugger/debugger_services.h"

namespace {

std::vector<std::string> Texts(const char* text) {
    std::vector<Token> tokens;
    ErrorRecord error;
    EXPECT_TRUE(TokenizeExpressionText(tokens, error, text)) << text;
    std::vector<std::string> out;
    for (const Token& t : tokens) out.push_back(t.text);
    return out;
}

TEST(ExpressionLexerTest, SplitsNumbersNamesAndPunctuators) {
    // A sign belongs to a number only right after its exponent, so 1e+5+2 splits at the second
    // plus. A second point starts a new number, and comment openers are plain punctuators. Empty
    // text gives an empty list, so the end token is not stored.
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"0x1F+1", {"0x1F", "+", "1"}},
        {"1e+5", {"1e+5"}},
        {"1e+5+2", {"1e+5", "+", "2"}},
        {"1.5.3", {"1.5", ".3"}},
        {".5f", {".5f"}},
        {"0", {"0"}},
        {"a..b", {"a", ".", ".", "b"}},
        {"a..\xD6\xD0", {"a", ".", ".", "\xD6\xD0"}},
        {"p->*q", {"p", "->*", "q"}},
        {"p.*q", {"p", ".*", "q"}},
        {"f(a, ...)", {"f", "(", "a", ",", "...", ")"}},
        {"x>>=1<<=2", {"x", ">>=", "1", "<<=", "2"}},
        {"a//b/*c", {"a", "/", "/", "b", "/", "*", "c"}},
        {"N::x->y", {"N", "::", "x", "->", "y"}},
        {"\t a  ~b ", {"a", "~", "b"}},
        {"\xD6\xD0\xCE\xC4_1+x", {"\xD6\xD0\xCE\xC4_1", "+", "x"}},
        {"'\\''", {"'\\''"}},
        {"\"a\\\"b\" c", {"\"a\\\"b\"", "c"}},
        {"'\xD6\xD0'", {"'\xD6\xD0'"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts(c.text), c.tokens) << c.text;
}

TEST(ExpressionLexerTest, LexerErrorsNameTheByteAndNeverReadPastTheText) {
    struct Case {
        const char* text;
        uint32_t code;
        uint32_t number;  // for 233
    } cases[] = {
        {"a\nb", kIllegalCharacter, 10},
        {"\x80", kIllegalCharacter, 0x80},
        {"a\xD6", kIllegalCharacter, 0xD6},  // a lead byte at the end
        {"'a", kUnterminatedLiteral, 0},
        {"\"abc\\", kUnterminatedLiteral, 0},  // the text ends right after a backslash
        {"'\\", kUnterminatedLiteral, 0},
        {"'\x01'", kIllegalCharacter, 1},
        {"'\\\x7F'", kIllegalCharacter, 0x7F},
        {"'\\\xD6\xD0'", kEscapedDoubleByte, 0},
    };
    for (const Case& c : cases) {
        // the text sits at the very end of its buffer, so a read past it is caught
        std::string text(c.text);
        // The vector holds just the text and its NUL, whereas a std::string may own readable bytes
        // beyond them.
        std::vector<char> exact(text.begin(), text.end());
        exact.push_back('\0');
        std::vector<Token> tokens;
        ErrorRecord error;
        EXPECT_FALSE(TokenizeExpressionText(tokens, error, exact.data())) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        if (c.code == kIllegalCharacter) {
            EXPECT_EQ(error.number, c.number) << c.text;
        }
    }
}

TEST(ExpressionLexerTest, TheEndOfTheTextIsAnEmptyTokenAtItsNul) {
    const char* text = "ab  ";
    Token token;
    ErrorRecord error;
    // The scanner returns the position right after the token and skips blanks at the start of the
    // next call, so the first result is text + 2 and the second, past both blanks, is the NUL at
    // text + 4.
    const char* after = ScanExpressionToken(error, token, text);
    EXPECT_EQ(token.text, "ab");
    EXPECT_EQ(after, text + 2);
    after = ScanExpressionToken(error, token, after);
    EXPECT_EQ(token.text, "");
    EXPECT_EQ(after, text + 4);
}

}  // namespace
