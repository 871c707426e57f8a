// Template argument lists: type and value arguments, the ">" that ends a list,
// the re-reading of a type followed by more, and the refusals.
#include "unit_fixture.h"

#include "core/diagnostic_codes.h"
#include "core/templates.h"

using namespace units;

namespace {

class TemplateArgumentTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_EQ(ParseUnit("typedef int I; struct S { int m; }; int v;"), ParseParsed);
        ASSERT_EQ(Reports(), std::vector<std::string>{});
    }
    ParseOutcome Read(const std::string& text) {
        FeedUnit(text);
        return ParseTemplateArgumentList(&GlobalSpace, error, consumed, arguments);
    }
    // Each argument as "type T" or "value V" (value: the folded 32-bit constant).
    std::vector<std::string> Arguments() const {
        std::vector<std::string> out;
        for (const ExprNode& a : arguments)
            out.push_back(a.kind == NodeTypeArgument ? "type " + Declaration(a.type, "")
                          : a.valueClass == ValueConstant ? "value " + std::to_string(a.value.i32)
                                                          : "expression");
        return out;
    }
    std::vector<ExprNode> arguments;
};

TEST_F(TemplateArgumentTest, ArgumentsAreTypesOrConstants) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
        const char* next;  // the token after the list
    } cases[] = {
        {"<int> ;", {"type int"}, ";"},
        {"<int*, 3> ;", {"type int *", "value 3"}, ";"},
        {"<I, S, const char&> ;", {"type int", "type S", "type char const &"}, ";"},
        {"<(1 > 2), 7> ;", {"value 0", "value 7"}, ";"},
        {"<1 > 2 ;", {"value 1"}, "2"},          // the first ">" ends the list
        {"<v + 1> ;", {"expression"}, ";"},       // a name that is no type
        {"<2 * 3, I*> ;", {"value 6", "type int *"}, ";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text), ParseParsed);
        EXPECT_EQ(Arguments(), c.arguments);
        EXPECT_EQ(NextText(), c.next);
    }
}

TEST_F(TemplateArgumentTest, ParsedArgumentsNameTheirInstance) {
    struct Case {
        const char* text;
        const char* readable;
    } cases[] = {
        {"<int*, 3>", "V<int *,0x00000003>"},
        {"<S, (char)5>", "V<S,0x05>"},
        {"<I const, 2 > 1>", "V<int const,0x00000002>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Read(c.text), ParseParsed);
        std::string name, readable;
        MakeTemplateInstanceName(name, "V", arguments);
        EXPECT_EQ(PrintSymbolName(readable, name.c_str()), c.readable);
    }
}

TEST_F(TemplateArgumentTest, ATypeFollowedByMoreIsReadAgainAsAnExpression) {
    // "int(5)" reads as a type first; "+ 1" makes it a functional cast and a sum.
    EXPECT_EQ(Read("<int(5) + 1> ;"), ParseParsed);
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"expression"}));
    EXPECT_EQ(NextText(), ";");
}

TEST_F(TemplateArgumentTest, NoOpeningAngleGivesTheTokenBack) {
    arguments.resize(2);
    EXPECT_EQ(Read("( int )"), 1);
    EXPECT_EQ(error.code, kUnexpectedToken);
    EXPECT_EQ(error.firstText, "(");
    EXPECT_TRUE(consumed.empty());
    EXPECT_EQ(arguments.size(), 2u);  // untouched before a "<"
    EXPECT_EQ(NextText(), "(");
}

TEST_F(TemplateArgumentTest, Refusals) {
    struct Case {
        const char* text;
        ParseOutcome outcome;
        uint32_t code;
        const char* firstText;
        const char* secondText;
        uint32_t column;
    } cases[] = {
        // The type is withdrawn and read again as an expression, which gets further.
        {"<int ;", ParseWrong, kUnexpectedToken, ";", "", 5},
        {"<3 ; >", ParseWrong, kExpectedOtherToken, ";", ">", 3},
        {"<int, 4 4>", ParseWrong, kExpectedOtherToken, "4", ">", 8},
        {"<int", ParseEnd, 0, "", "", 0},
        {"<", ParseEnd, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        error = ErrorRecord();
        EXPECT_EQ(Read(c.text), c.outcome);
        if (c.code == 0) continue;
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.firstText, c.firstText);
        EXPECT_EQ(error.secondText, c.secondText);
        EXPECT_EQ(error.column, c.column);
    }
}

TEST_F(TemplateArgumentTest, AnEmptyListIsRefused) {
    arguments.resize(3);
    EXPECT_EQ(Read("<> ;"), ParseWrong);
    EXPECT_NE(error.code, kNoError);
    EXPECT_LE(arguments.size(), 1u);  // emptied once "<" was read
}

}  // namespace
