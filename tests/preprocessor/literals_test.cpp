// Decoding string and character literals: escapes, GBK pairs, malformed input.
#include <gtest/gtest.h>

#include "core/diagnostic_codes.h"
#include "preprocessor/literals.h"

namespace {

// The text includes the surrounding quotes, as the decoder receives the literal in its source
// spelling.
struct StringCase {
    const char* text;
    std::vector<uint8_t> bytes;
};

TEST(LiteralsTest, StringLiteralsDecodeToTheirBytes) {
    // Hexadecimal escapes run to the first byte that is no digit, so \x41g gives 0x41 and g. Octal
    // ones stop after three digits: \1234 is octal 123, which is 0x53, and then the character 4. A
    // lead byte takes the next byte with it whatever that is, so a backslash or quote in that
    // place neither starts an escape nor closes the string.
    const StringCase cases[] = {
        {R"("abc")", {'a', 'b', 'c'}},
        {R"("")", {}},
        {R"("\"\'\?\\\a\b\f\n\r\t\v")", {0x22, 0x27, 0x3F, 0x5C, 7, 8, 0x0C, 0x0A, 0x0D, 9, 0x0B}},
        {R"("\101")", {'A'}},
        {R"("\08")", {0, '8'}},
        {R"("\0")", {0}},
        {R"("\1234")", {0x53, '4'}},  // at most three octal digits
        {R"("\x41g")", {0x41, 'g'}},
        {R"("\xfF")", {0xFF}},
        {"\"\x95\x5C\"", {0x95, 0x5C}},  // GBK pair whose trail byte is a backslash
        {"\"\x81\x22x\"", {0x81, 0x22, 'x'}},  // trail byte equal to a quote
        {R"("a"junk)", {'a'}},  // nothing after the closing quote is examined
        {"\"abc", {'a', 'b', 'c'}},  // no closing quote: stops at the end
        {"\"\x81", {0x81}},          // lone lead byte at the end
    };
    for (const StringCase& c : cases) {
        // Filled beforehand to show that decoding replaces the old contents; the empty literal
        // must leave the vector empty.
        std::vector<uint8_t> out = {9, 9};
        ErrorRecord e;
        EXPECT_TRUE(DecodeStringLiteral(out, c.text, e)) << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

struct ErrorCase {
    const char* text;
    uint32_t code;
    uint32_t number;
};

TEST(LiteralsTest, MalformedEscapesGiveTheirCodes) {
    // The number is the byte after the backslash for an unknown escape (113 is q) and the full
    // value for one too large: octal 400 is 256, one more than a byte holds.
    const ErrorCase cases[] = {
        {R"("\q")", kInvalidEscape, 113},
        {R"("\x")", kMissingHexDigit, 0},
        {R"("\xg")", kMissingHexDigit, 0},
        {R"("\x412")", kEscapeOutOfRange, 0x412},
        {R"("\400")", kEscapeOutOfRange, 256},
        {"\"\\", kInvalidEscape, 0},
    };
    for (const ErrorCase& c : cases) {
        std::vector<uint8_t> out;
        ErrorRecord e;
        // Preset so that rows expecting 0 do not depend on what a new record contains.
        e.number = 0;
        EXPECT_FALSE(DecodeStringLiteral(out, c.text, e)) << c.text;
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.number, c.number) << c.text;
    }
}

TEST(LiteralsTest, CharacterLiterals) {
    struct Case {
        const char* text;
        bool ok;
        uint8_t value;
        uint32_t code;
    } cases[] = {
        {"'a'", true, 'a', 0},
        {R"('\n')", true, 0x0A, 0},
        {R"('\x7f')", true, 0x7F, 0},
        {R"('\'')", true, 0x27, 0},
        {"'ab'", false, 0, kMultiCharacterLiteral},
        {"'\xB0\xA1'", false, 0, kMultiCharacterLiteral},  // a GBK character
        {"''", false, 0, kMultiCharacterLiteral},
        {"'", false, 0, kMultiCharacterLiteral},
        {R"('\q')", false, 0, kInvalidEscape},
        {R"('\777')", false, 0, kEscapeOutOfRange},
    };
    for (const Case& c : cases) {
        uint8_t value = 0;
        ErrorRecord e;
        EXPECT_EQ(DecodeCharLiteral(c.text, value, e), c.ok) << c.text;
        // The value is compared only on success and the code only on failure.
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
        else EXPECT_EQ(e.code, c.code) << c.text;
    }
}

TEST(LiteralsTest, CLinkageString) {
    ErrorRecord e;
    // The decoded bytes are compared, not the spelling, so "\x43" counts as "C". The comparison
    // respects letter case, and a C without quotes does not match.
    EXPECT_EQ(IsCLinkageString(R"("C")", e), 1);
    EXPECT_EQ(IsCLinkageString(R"("\x43")", e), 1);
    EXPECT_EQ(IsCLinkageString(R"("c")", e), 0);
    EXPECT_EQ(IsCLinkageString(R"("CC")", e), 0);
    EXPECT_EQ(IsCLinkageString("C", e), 0);
    EXPECT_EQ(IsCLinkageString("", e), 0);
    // -1 sets a literal that cannot be decoded apart from one that is merely different; the error
    // record is checked only for this result.
    EXPECT_EQ(IsCLinkageString(R"("\q")", e), -1);
    EXPECT_EQ(e.code, kInvalidEscape);
}

}  // namespace
