// Goto labels resolved after the whole body is read, jumps into the life of
// an initialised object refused, and the destruction that jumps out of
// object lives carry.
#include "statements/statement_fixture.h"

namespace {

class GotoCheckTest : public StatementTest {
protected:
    // Parses and checks the body; the parse must be clean.
    std::string Checked(const std::string& source, bool returnMayUseChain = false) {
        EXPECT_EQ(ParseBody(source), ParseParsed);
        EXPECT_EQ(Codes(), std::vector<int32_t>{});
        EXPECT_TRUE(CheckJumps(returnMayUseChain));
        return Printed();
    }
};

struct JumpCase {
    const char* source;
    const char* tree;
};

// Objects are ints here: each gets its label and marker at the end of its
// block all the same, and its destruction statements (none for an int) are
// what a marker receives.
const JumpCase JumpCases[] = {
    {"{ goto end; a = 1; end: ; }", "{jump L2@0 (a = 1) end=L2 ;}"},
    // Labels belong to the function: a label after the goto, in another block.
    {"{ { goto end; } { end: ; } }", "{{jump L2@0} {end=L2 ;}}"},
    {"{ top: a = 1; goto top; }", "{top=L2 (a = 1) jump L2@1}"},
    // Leaving a block forward lands on the label in front of its destruction code.
    {"{ { int x; goto out; } out: ; }", "{{jump L2@1 L2 ~x@2} out=L3 ;}"},
    {"{ { int x; { int y; goto out; } } out: ; }",
     "{{{jump L2@2 L2 ~y@3} L3 ~x@5} out=L4 ;}"},
    // Backward, each object defined after the label ends, the last first.
    {"{ L: int x; int y; goto L; }",
     "{L=L2 jump L2@3(~y@3, ~x@3) L3 ~y@4 L4 ~x@6}"},
    {"{ while (a) { int x; continue; } }",
     "{while(L2, (bool)a, {jump L2@2(~x@2) L4 ~x@3}, ;, L3)}"},
    // A loop's break label follows its step, not the body's destruction code.
    {"{ for (;;) { int x; break; } }", "{for(;, {jump L3@1(~x@1) L4 ~x@2}, L2, ;, L3)}"},
    // An object defined and ended between the jump and the label is left alone.
    {"{ goto L; { int x; } L: ; }", "{jump L3@0 {L2 ~x@2} L=L3 ;}"},
};

TEST_F(GotoCheckTest, JumpsGetTheirTargetsAndCleanUp) {
    for (const JumpCase& j : JumpCases) {
        SCOPED_TRACE(j.source);
        EXPECT_EQ(Checked(j.source), j.tree);
    }
}

// A return lands in front of the destruction code only when the function
// allows it; otherwise it destroys what it leaves itself.
TEST_F(GotoCheckTest, ReturnUsesTheDestructionChainOnlyWhenAllowed) {
    EXPECT_EQ(Checked("{ { int x; return; } }", false), "{{return L1@1(;, ~x@1) L2 ~x@2}}");
    EXPECT_EQ(Checked("{ { int x; return; } }", true), "{{return L2@1(;) L2 ~x@2}}");
}

TEST_F(GotoCheckTest, MarkersReceiveTheDestructionStatementsOfTheirObject) {
    ASSERT_EQ(ParseBody("{ L: int x;\n goto L;\n}"), ParseParsed);
    ASSERT_EQ(events[1].kind, uint32_t(EventObjectDefined));
    ExprNode destroy;
    destroy.kind = NodeExpression;
    destroy.valueClass = ValueConstant;
    destroy.type = MakeFundamentalType(KindInt);
    events[1].destruction = {destroy, destroy};
    ASSERT_TRUE(CheckJumps());
    EXPECT_EQ(Printed(), "{L=L2 jump L2@2(~x@2/2) L3 ~x@3/2}");
    const ExprNode& jumpMarker = body.front().children[1].children.front();
    const ExprNode& endMarker = body.front().children[3];
    EXPECT_EQ(jumpMarker.children.front().line, 2u);  // the goto's
    EXPECT_EQ(endMarker.children.back().line, 3u);    // the closing brace's
}

struct SkipCase {
    const char* source;
    std::vector<std::string> reports;
};

const SkipCase SkipCases[] = {
    {"{ goto L;\n int x = 1;\n L: ; }", {"1:7 190: 变量'x'的初始化被goto语句跳过。"}},
    {"{ { int x = 1; L: ; }\n goto L; }", {"2:6 190: 变量'x'的初始化被goto语句跳过。"}},
    // Without an initialiser nothing is skipped.
    {"{ goto L; int x; L: ; }", {}},
    {"{ L: ; int x = 1; goto L; }", {}},
    // Every skipped object is reported.
    {"{ goto L; int x = 1; int y = 2; L: ; }",
     {"1:7 190: 变量'x'的初始化被goto语句跳过。", "1:7 190: 变量'y'的初始化被goto语句跳过。"}},
};

TEST_F(GotoCheckTest, JumpsIntoInitialisedLivesAreRefused) {
    for (const SkipCase& s : SkipCases) {
        SCOPED_TRACE(s.source);
        EXPECT_EQ(ParseBody(s.source), ParseParsed);
        EXPECT_TRUE(CheckJumps());
        EXPECT_EQ(units::Reports(), s.reports);
    }
}

TEST_F(GotoCheckTest, SkippedInitialisationNamesTheObject) {
    ASSERT_EQ(ParseBody("{ goto L;\n int x = 1;\n L: ; }"), ParseParsed);
    ASSERT_TRUE(CheckJumps());
    ASSERT_EQ(units::Delivery.size(), 1u);
    ASSERT_EQ(units::Delivery[0].lines.size(), 2u);
    EXPECT_EQ(units::Delivery[0].lines[1], "请参看变量'x'的定义。");
    EXPECT_EQ(units::Delivery[0].lineNumbers[1], 2);
}

TEST_F(GotoCheckTest, EveryUnknownLabelIsReportedAtItsName) {
    ASSERT_EQ(ParseBody("{ goto nowhere;\n if (a)   goto elsewhere; here: ; }"), ParseParsed);
    EXPECT_TRUE(CheckJumps());
    EXPECT_EQ(units::Reports(),
              (std::vector<std::string>{"1:7 11: 'nowhere'是一个无法识别的标识符。",
                                        "2:15 11: 'elsewhere'是一个无法识别的标识符。"}));
    // The go-on answer leaves the node as it was.
    EXPECT_EQ(Printed(), "{goto nowhere@0 if((bool)a, goto elsewhere@0) here=L2 ;}");
}

TEST_F(GotoCheckTest, StopAnswerEndsTheChecks) {
    units::HostAnswer = 1;
    ASSERT_EQ(ParseBody("{ goto nowhere; goto elsewhere; }"), ParseParsed);
    EXPECT_FALSE(CheckGotoTargets(body, events));
    EXPECT_EQ(Codes(), std::vector<int32_t>{kUnknownIdentifier});
    ASSERT_EQ(ParseBody("{ goto L; int x = 1; int y = 1; L: ; }"), ParseParsed);
    ASSERT_TRUE(CheckGotoTargets(body, events));
    EXPECT_FALSE(CheckGotoSkipsInitialisation(body, events, false));
    EXPECT_EQ(Codes(), std::vector<int32_t>{kInitialisationSkipped});
}

TEST_F(GotoCheckTest, FindLabelNodeSearchesDepthFirst) {
    ASSERT_EQ(ParseBody("{ if (a) { L: ; } M: ; }"), ParseParsed);
    LabelNodePlace l = FindLabelNode(body, 0);
    ASSERT_LT(l.index, l.list->size());
    EXPECT_EQ(Statement((*l.list)[l.index], events), "L=L2");
    LabelNodePlace m = FindLabelNode(body, 1);
    ASSERT_LT(m.index, m.list->size());
    EXPECT_EQ(Statement((*m.list)[m.index], events), "M=L3");
    LabelNodePlace none = FindLabelNode(body, 99);
    EXPECT_EQ(none.list, &body);
    EXPECT_EQ(none.index, body.size());
}

}  // namespace
