// Refused statements with their code, text and place, and the recovery that
// goes on with the next statement.
#include "statements/statement_fixture.h"

namespace {

struct ErrorCase {
    const char* function;
    const char* source;
    std::vector<std::string> reports;  // "line:column code: first message line"
};

const ErrorCase ErrorCases[] = {
    {"f", "{ switch (a) {\n case 1: case 1: ; } }", {"2:9 162: '1':相同的case条件值已经存在。"}},
    {"f", "{ switch (a) { case 2.0: ; } }", {"1:15 161: 'case'后面必须是一个int型常数。"}},
    {"f", "{ switch (a) { case b: ; } }", {"1:15 161: 'case'后面必须是一个int型常数。"}},
    {"f", "{ switch (a) { default: default: ; } }", {"1:24 163: 不能有多个'default'标签。"}},
    // Only the switch's own block takes case labels.
    {"f", "{ switch (a) { { case 1: ; } } }", {"1:17 3: 'case'不是一个有效的标识符。"}},
    // Outside loops and switches break and continue are no statements.
    {"f", "{ break; }", {"1:2 3: 'break'不是一个有效的标识符。"}},
    {"f", "{ switch (a) { case 1: continue; } }", {"1:23 3: 'continue'不是一个有效的标识符。"}},
    {"f", "{ goto 5; }", {"1:7 3: '5'不是一个有效的标识符。"}},
    {"f", "{ try { } catch (int) { } }", {"1:2 227: 'try':当前编译器版本不支持动态类型和异常处理。"}},
    {"f", "{ throw 1; }", {"1:2 227: 'throw':当前编译器版本不支持动态类型和异常处理。"}},
    {"g", "{ return; }", {"1:2 185: 函数必须返回一个值。"}},
    {"f", "{ return 1; }", {"1:2 186: 函数不能返回数值。"}},
    {"g", "{ return s; }", {"1:2 187: 函数的返回值类型不匹配。"}},
    {"g", "{ return 1 }", {"1:11 5: '}'不应该出现在此处。此处应该是一个';'"}},
    {"f", "{ if (s) ; }", {"1:5 157: 'if'后面的括弧内必须是一个bool型的表达式。"}},
    {"f", "{ while (s) ; }", {"1:8 158: 'while'后面的括弧内必须是一个bool型的表达式。"}},
    {"f", "{ do ; while (s); }", {"1:13 158: 'while'后面的括弧内必须是一个bool型的表达式。"}},
    // The recovery skip ends at the condition's ";": the ")" is refused next.
    {"f", "{ for (a = 0; s; ) ; }",
     {"1:6 159: 'for'后面括弧内的第二条语句必须是一个bool型的表达式。",
      "1:17 1: ')'不应该出现在此处。"}},
    // A double selector is refused although it would convert to int.
    {"f", "{ switch (d) { } }", {"1:9 160: 'switch'后面的括弧内必须是一个int型的表达式。"}},
    {"f", "{ switch (s) { } }", {"1:9 160: 'switch'后面的括弧内必须是一个int型的表达式。"}},
    {"f", "{ switch (a) ; }", {"1:13 1: ';'不应该出现在此处。"}},
    {"f", "{ do a++; while (a < 3) }", {"1:24 5: '}'不应该出现在此处。此处应该是一个';'"}},
    {"f", "{ if a ; }", {"1:5 5: 'a'不应该出现在此处。此处应该是一个'('"}},
    {"f", "{ L: L: ; }", {"1:5 4: 'L':同名的符号已经存在。"}},
    // Labels share the function's names with its parameters.
    {"f", "{ p: ; }", {"1:2 4: 'p':同名的符号已经存在。"}},
    {"f", "{ Box; }", {"1:2 6: 'Box'是一个模板，必须为其指定模板参数。"}},
    {"f", "{ a = b c; }", {"1:8 5: 'c'不应该出现在此处。此处应该是一个';'"}},
    // A variable named in its own constructor arguments: in a function the
    // arguments' type-id look-ahead reads two tokens, one more than the name
    // refused as the variable being declared, so its error stands.
    {"f", "{ int y(y + 1); }", {"1:8 1: 'y'不应该出现在此处。"}},
};

class StatementErrorTest : public StatementTest {};

TEST_F(StatementErrorTest, RefusalsCarryCodeTextAndPlace) {
    for (const ErrorCase& e : ErrorCases) {
        SCOPED_TRACE(e.source);
        EXPECT_EQ(ParseBody(e.source, e.function), ParseParsed);
        EXPECT_EQ(units::Reports(), e.reports);
    }
}

TEST_F(StatementErrorTest, RelatedDefinitionsGetTheirNoteLine) {
    ASSERT_EQ(ParseBody("{ L:\n L: ; }"), ParseParsed);
    ASSERT_EQ(units::Delivery.size(), 1u);
    const units::Delivered& d = units::Delivery.front();
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[1], "请参看该符号的定义。");
    EXPECT_EQ(d.lineNumbers[1], 1);
}

struct RecoveryCase {
    const char* function;
    const char* source;
    int32_t code;
    const char* tree;
};

// The broken statement's nodes made so far stay; the next statement is parsed.
const RecoveryCase RecoveryCases[] = {
    {"f", "{ a = ; b = 1; }", kUnexpectedToken, "{(b = 1)}"},
    {"f", "{ a = b c; b = 1; }", kExpectedOtherToken, "{(b = 1)}"},
    {"g", "{ return; a = 1; }", kMissingReturnValue, "{return L1@0(;) (a = 1)}"},
    {"f", "{ return 2; a = 1; }", kUnexpectedReturnValue, "{return L1@0(2) (a = 1)}"},
    {"f", "{ if (a b = 1; c = 2; }", kExpectedOtherToken, "{if((bool)a) (c = 2)}"},
    {"f", "{ throw a; c = 2; }", kNoRttiOrExceptions, "{(c = 2)}"},
    {"f", "{ try { a = 1; } catch (int) { } catch (...) { } b = 2; }", kNoRttiOrExceptions,
     "{(b = 2)}"},
    {"f", "{ while (a) { break } a = 3; }", kExpectedOtherToken,
     "{while(L2, (bool)a, {}, ;, L3) (a = 3)}"},
    {"f", "{ { case 1: b = 1; } c = 2; }", kInvalidIdentifier, "{{} (c = 2)}"},
};

TEST_F(StatementErrorTest, ParsingGoesOnAfterABrokenStatement) {
    for (const RecoveryCase& r : RecoveryCases) {
        SCOPED_TRACE(r.source);
        EXPECT_EQ(ParseBody(r.source, r.function), ParseParsed);
        EXPECT_EQ(Codes(), std::vector<int32_t>{r.code});
        EXPECT_EQ(Printed(), r.tree);
    }
}

TEST_F(StatementErrorTest, StopAnswerEndsTheBody) {
    units::HostAnswer = 1;
    for (const char* source : {"{ throw 1; a = 1; }", "{ { try { } } }", "{ if (a) return 1; }",
                               "{ L: L: ; }", "{ a = ; }", "{ while (a) { x y; } }"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(ParseBody(source), ParseStop);
        EXPECT_EQ(Codes().size(), 1u);
    }
}

TEST_F(StatementErrorTest, EndOfInputInsideAStatementEndsTheBody) {
    for (const char* source : {"{", "{ if (a)", "{ while (a) {", "{ for (;", "{ return",
                               "{ _asm {", "{ L:", "{ switch (a) { case", "{ do ;"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(ParseBody(source), ParseEnd);
    }
}

}  // namespace
