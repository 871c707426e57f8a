// Number literals: kind and assembler notation, values through the host's
// callback, malformed suffixes, and the text bounds of the suffix scan.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "expressions/parser_fixture.h"
#include "parser/expressions/number_literals.h"

namespace {

// Feeds literal texts straight to the classifier and the converter, then whole expressions to the
// parser, so that a literal is checked both as bare text and as a token with a value. The
// classifier returns a kind and fills in the assembler notation; kind 0 goes together with error
// 125. A text can pass the classifier and still be refused once the parser needs its value, as 10f
// shows.
TEST(NumberLiteralTest, KindAndNotationOfEveryForm) {
    struct Case {
        const char* literal;
        // Integers give 1 without a suffix, 2 with u, 3 with L and 4 with both, in either order;
        // floating forms give 5 with f and 6 otherwise, 1.5L included.
        uint32_t kind;
        // The base moves from prefix to trailing letter and the digits keep their case: 0x1F
        // becomes 1Fh and 017 becomes 17o. A plain zero gets no letter.
        const char* notation;
    } cases[] = {
        {"0", 1, "0"},          {"0u", 2, "0"},         {"0L", 3, "0"},
        {"0x1F", 1, "1Fh"},     {"0x1Fu", 2, "1Fh"},    {"0XffUL", 4, "ffh"},
        {"0x1f", 1, "1fh"},     {"017", 1, "17o"},      {"017L", 3, "17o"},
        {"08", 1, "8o"},        {"123", 1, "123d"},     {"123u", 2, "123d"},
        {"10lu", 4, "10d"},     {"10Ul", 4, "10d"},     {"10f", 1, "10fd"},
        {"1.5f", 5, "1.5"},     {"1.5", 6, "1.5"},      {".5e-3", 6, ".5e-3"},
        {"2e3", 6, "2e3"},      {"1.5L", 6, "1.5L"},    {"1E2F", 5, "1E2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        ErrorRecord error;
        std::string notation;
        EXPECT_EQ(ClassifyNumberLiteral(c.literal, notation, error), c.kind);
        EXPECT_EQ(notation, c.notation);
        EXPECT_EQ(error.code, 0u);
    }
}

TEST(NumberLiteralTest, MalformedSuffixesAndBareSuffixesAre125) {
    // Each text on the heap, exactly as long as it is, so that a read before
    // its first byte is caught by the sanitizer build.
    for (const char* text : {"10uu", "10ll", "1.5fL", "1.5Lf", "1.5ff", "", "u", "ul", "0x", "0xu"}) {
        SCOPED_TRACE(text);
        size_t n = std::strlen(text);
        std::unique_ptr<char[]> copy(new char[n + 1]);
        std::memcpy(copy.get(), text, n + 1);
        ErrorRecord error;
        std::string notation;
        EXPECT_EQ(ClassifyNumberLiteral(copy.get(), notation, error), 0u);
        EXPECT_EQ(error.code, 125u);
        EXPECT_EQ(error.firstText, text);
        EXPECT_EQ(error.file, -1);
    }
}

TEST(NumberLiteralTest, ConversionForTheHostHandsBackAFreshText) {
    char* text = nullptr;
    ASSERT_TRUE(ConvertCNumberToAsmNumber("0x1Fu", &text));
    EXPECT_STREQ(text, "1Fh");
    delete[] text;
    // Cleared after the delete, so that the null checks below show that a refused literal hands
    // back no text.
    text = nullptr;
    EXPECT_FALSE(ConvertCNumberToAsmNumber("1uu", &text));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(ConvertCNumberToAsmNumber("ul", &text));
    EXPECT_EQ(text, nullptr);
}

TEST_F(ExpressionTest, LiteralsTakeTheirValuesFromTheHost) {
    struct Case {
        const char* literal;
        const char* type;
        const char* value;
    } cases[] = {
        {"0x1F", "int", "31"},           {"017", "int", "15"},
        {"4294967295u", "unsigned", "4294967295"},
        {"0XffUL", "unsigned long", "255"}, {"017L", "long", "15"},
        {"2147483647", "int", "2147483647"},
        {"1.5f", "float", "1.5"},        {".5e-3", "double", "0.00050000000000000001"},
        {"2e3", "double", "2000"},       {"0", "int", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        ASSERT_EQ(Parse(c.literal), ParseParsed) << error.code;
        EXPECT_EQ(result.valueClass, ValueConstant);
        EXPECT_EQ(expr::TypeText(result.type), c.type);
        EXPECT_EQ(expr::ValueText(result), c.value);
    }
}

TEST_F(ExpressionTest, ALiteralTheHostRefusesIs125AtTheToken) {
    // 4294967296 is one past the largest 32-bit unsigned value, and 9 is no octal digit. The
    // literal follows the four characters "a + ", hence column 4, counted from zero, and the
    // pointer offset for the expected text.
    for (const char* literal : {"a + 4294967296", "a + 10f", "a + 09"}) {
        SCOPED_TRACE(literal);
        EXPECT_GT(Parse(literal), 0);
        EXPECT_EQ(error.code, 125u);
        EXPECT_EQ(error.column, 4u);
        EXPECT_EQ(error.firstText, literal + 4);
    }
}

}  // namespace
