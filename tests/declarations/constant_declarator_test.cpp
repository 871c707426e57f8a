// Array bounds and bit-field widths read as constant expressions, and the
// refusal of declarations whose object would pass the object-size limit.
#include "declaration_fixture.h"
#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declarators.h"

using namespace trees;

namespace {

// Calls the two readers directly on replayed tokens, without a surrounding declaration, so that
// outcome, result fields, error record and remaining input can each be checked.
class ConstantDeclaratorTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        // Gives the cases a name that is found but has no constant value: [n] is then refused for
        // its value and not as an unknown name.
        AddVariable(GlobalSpace, "n");
    }
    ParseOutcome ReadBound(const std::string& text) {
        Feed(text);
        // No reader result in these tests equals -7 or 9, so a field that still holds its preset
        // was not written. The case "[] ;" relies on this: open becomes 1 while count keeps -7.
        count = -7;
        open = 9;
        return ReadArrayDeclarator(error, &GlobalSpace, count, open, consumed);
    }
    ParseOutcome ReadWidth(const std::string& text) {
        Feed(text);
        // Preset to a width that cannot be valid, so the refusal cases can see that the reader
        // left it alone.
        width = -7;
        return ReadBitFieldWidth(consumed, &GlobalSpace, error, width);
    }
    int32_t count = 0;
    uint8_t open = 0;
    int32_t width = 0;
};

// The bound is a full expression, comma operator included: 2+3*4 gives 14, "1, 2" gives its last
// operand 2, and sizeof(int)*3 gives 12. The largest accepted value is 2147483647, and a bound of
// 0 is no error at this level.
TEST_F(ConstantDeclaratorTest, ArrayBoundsAreConstantExpressions) {
    struct Case {
        const char* text;
        int32_t count;
        uint8_t open;
        const char* next;  // the token after the "]"
    } cases[] = {
        {"[0] ;", 0, 0, ";"},         {"[] ;", -7, 1, ";"},        {"[2+3*4] x", 14, 0, "x"},
        {"[1, 2] ;", 2, 0, ";"},      {"[sizeof(int)*3] ;", 12, 0, ";"},
        {"[2147483647] ;", 2147483647, 0, ";"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadBound(c.text), ParseParsed) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(open, c.open) << c.text;
        EXPECT_EQ(NextText(), c.next) << c.text;
    }
}

TEST_F(ConstantDeclaratorTest, RefusedBoundsGiveTheirTokensBack) {
    struct Case {
        const char* text;
        ParseOutcome outcome;  // > 0: any positive count
        uint32_t code;
        // The offending value as 32 unsigned bits: -1 is carried as 0xFFFFFFFF. It is 0 where the
        // error has no value to show.
        uint32_t number;
        const char* secondText;
    } cases[] = {
        {"[-1] ;", 1, kBadArraySize, 0xFFFFFFFFu, ""},
        {"[n] ;", 1, kArrayBoundNotInteger, 0, ""},
        {"[1.5 * n] ;", 1, kArrayBoundNotInteger, 0, ""},
        {"[3 ;", 1, kExpectedOtherToken, 0, "]"},
        {"x ;", 1, kUnexpectedToken, 0, ""},
        {"[", ParseEnd, 0, 0, ""},
    };
    for (const Case& c : cases) {
        ParseOutcome r = ReadBound(c.text);
        // A positive outcome means refusal with the input restored. Comparing one character is
        // enough because the refused texts start with a one-character token, "[" or "x".
        if (c.outcome > 0) {
            EXPECT_GT(r, 0) << c.text;
            EXPECT_TRUE(consumed.empty()) << c.text;
            EXPECT_EQ(NextText(), std::string(c.text).substr(0, 1)) << c.text;
        } else {
            // Input that runs out after "[" is reported as the end and not as a refusal, so
            // neither an error nor given-back tokens are checked for it.
            EXPECT_EQ(r, c.outcome) << c.text;
        }
        if (!c.code) continue;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.number, c.number) << c.text;
        EXPECT_EQ(error.secondText, c.secondText) << c.text;
        EXPECT_EQ(count, -7) << c.text;
    }
}

// 2 - 3 gives -1. The error takes its place from CurrentTokenPosition, and the check for file 1
// keeps the comparisons from passing on two empty positions.
TEST_F(ConstantDeclaratorTest, NegativeBoundIsPlacedAtTheCurrentToken) {
    ASSERT_GT(ReadBound("[ 2 - 3 ] ;"), 0);
    EXPECT_EQ(error.code, static_cast<uint32_t>(kBadArraySize));
    EXPECT_EQ(error.file, CurrentTokenPosition.file);
    EXPECT_EQ(error.line, static_cast<uint32_t>(CurrentTokenPosition.line));
    EXPECT_EQ(error.column, static_cast<uint32_t>(CurrentTokenPosition.column));
    EXPECT_EQ(error.file, 1);
}

// Both ends are tried: 1 and 32 pass, 0 and 33 do not, and 2 - 4 is reported as 0xFFFFFFFE, which
// is -2 in 32 bits. The colon belongs to what is given back on refusal.
TEST_F(ConstantDeclaratorTest, BitFieldWidthsFromOneTo32) {
    struct Case {
        const char* text;
        ParseOutcome outcome;  // > 0: any positive count
        int32_t width;
        uint32_t code;
        uint32_t number;
        const char* next;
    } cases[] = {
        {": 1 ;", ParseParsed, 1, 0, 0, ";"},
        {": 32 ;", ParseParsed, 32, 0, 0, ";"},
        {": 1 , 2 ;", ParseParsed, 1, 0, 0, ","},  // no comma expression
        {": 4 * 8 ;", ParseParsed, 32, 0, 0, ";"},
        {": 0 ;", 1, -7, kBadBitFieldWidth, 0, ":"},
        {": 2 - 4 ;", 1, -7, kBadBitFieldWidth, 0xFFFFFFFEu, ":"},
        {": 33 ;", 1, -7, kBitFieldWiderThanType, 33, ":"},
        {": n ;", 1, -7, kExpectedPositiveInteger, 0, ":"},
        {"= 3 ;", 1, -7, kUnexpectedToken, 0, "="},
    };
    for (const Case& c : cases) {
        ParseOutcome r = ReadWidth(c.text);
        if (c.outcome > 0) {
            EXPECT_GT(r, 0) << c.text;
            EXPECT_TRUE(consumed.empty()) << c.text;
            EXPECT_EQ(error.code, c.code) << c.text;
            EXPECT_EQ(error.number, c.number) << c.text;
        } else {
            EXPECT_EQ(r, c.outcome) << c.text;
        }
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(NextText(), c.next) << c.text;
    }
}

// Reads a declaration in two steps, as the limit depends on both: the specifiers give the element
// type, then the declarator adds the bounds and checks the total.
class ObjectSizeLimitTest : public DeclarationTest {
protected:
    ParseOutcome ReadDeclaration(const std::string& text) {
        Feed(text);
        uint32_t flags = 0;
        uint32_t kind = 0;
        // The member is reused by each case, so it is cleared before the specifiers are read into
        // it.
        type = TypeDesc();
        ParseOutcome r =
            ReadDeclSpecifierSequence(&GlobalSpace, error, type, flags, consumed, 1, nullptr, 0);
        if (r != ParseParsed) return r;
        return ReadCheckedDeclarator(&GlobalSpace, error, type, name, &qualifier, kind, 0,
                                     consumed, 0, 0, nullptr, 0);
    }
    TypeDesc type;
    Token name;
    SymbolRecord* qualifier = nullptr;
};

// An object may take up to 0x7FFFFFFF bytes; a bound that makes it larger is
// refused at that bound, whatever the size would wrap to in 32 bits.
TEST_F(ObjectSizeLimitTest, TooLargeObjectsAreRefusedAtTheBound) {
    // The accepted and refused bounds lie next to each other: 4 * 536870911 = 2147483644 fits, one
    // element more gives 2^31. Columns count from 0, so in "int a[536870912];" the bound stands at
    // 6.
    struct Case {
        const char* text;
        bool refused;
        int32_t column;  // of the refused bound
        uint32_t number;
    } cases[] = {
        {"char a[2147483647];", false, 0, 0},
        {"int a[536870911];", false, 0, 0},
        {"int a[536870912];", true, 6, 536870912},        // 4 * 2^29 = 2^31
        {"int a[1073741824];", true, 6, 1073741824},      // wraps to 0 in 32 bits
        {"char a[2][1073741823];", false, 0, 0},
        {"char a[2][1073741824];", true, 10, 1073741824},
        {"double* p[536870911];", false, 0, 0},
        {"double* p[536870912];", true, 10, 536870912},
        {"int (a)[1073741824];", true, 8, 1073741824},
        {"int (*p)[1073741824];", false, 0, 0},           // a pointer is 4 bytes
    };
    for (const Case& c : cases) {
        ParseOutcome r = ReadDeclaration(c.text);
        if (!c.refused) {
            EXPECT_EQ(r, ParseParsed) << c.text;
            continue;
        }
        EXPECT_GT(r, 0) << c.text;
        EXPECT_EQ(error.code, static_cast<uint32_t>(kBadArraySize)) << c.text;
        EXPECT_EQ(error.number, c.number) << c.text;
        EXPECT_EQ(error.line, 1u) << c.text;
        EXPECT_EQ(error.column, static_cast<uint32_t>(c.column)) << c.text;
    }
    // The declaration is refused once more so that error holds a known record to compose. The
    // message shows the same number in both of its places, and the result 1 is the number of
    // lines.
    ASSERT_GT(ReadDeclaration("int a[1073741824];"), 0);
    std::vector<std::string> lines;
    int32_t files[5], lineNumbers[5], columns[5];
    ASSERT_EQ(ComposeDiagnostic(error, lines, files, lineNumbers, columns), 1);
    EXPECT_EQ(lines[0], "数组的大小为负数'1073741824'，或者是太大的正数'1073741824'。");
    EXPECT_EQ(columns[0], 6);
}

}  // namespace
