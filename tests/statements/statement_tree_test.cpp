// Statement trees of every statement form, with their label numbers and the
// scope-event counts of jumps, returns and destruction markers. Label 1 is
// the return label; a body's own labels are numbered from 2.
#include "statements/statement_fixture.h"

namespace {

struct TreeCase {
    const char* function;
    const char* source;
    const char* tree;
};

const TreeCase TreeCases[] = {
    {"f", "{}", "{}"},
    {"f", "{ ; }", "{;}"},
    {"f", "{ a = 1; b = a, c; }", "{(a = 1) ((b = a) , c)}"},
    {"f", "{ { ; } {} }", "{{;} {}}"},
    {"f", "{ if (a) ; else ; }", "{if((bool)a, ;, ;)}"},
    {"f", "{ if (a) b = 1; }", "{if((bool)a, (b = 1))}"},
    {"f", "{ if (a) if (b) ; else c = 1; }", "{if((bool)a, if((bool)b, ;, (c = 1)))}"},
    // Loops take their continue and break labels before anything else.
    {"f", "{ while (a) break; }", "{while(L2, (bool)a, jump L3@1, ;, L3)}"},
    {"f", "{ do continue; while (a); }", "{do(jump L2@0, L2, (bool)a, L3)}"},
    {"f", "{ for (a = 0; a < b; a++) ; }", "{for((a < b), ;, L2, (++ a), L3, (a = 0))}"},
    {"f", "{ for (;;) ; }", "{for(;, ;, L2, ;, L3)}"},
    {"f", "{ for (; a; ) { a = 0; } }", "{for((bool)a, {(a = 0)}, L2, ;, L3)}"},
    // A for-init declaration belongs to the enclosing block: i lives after the loop.
    {"f", "{ for (int i = 0; i < 3; ++i) ; i = 2; }",
     "{for((i < 3), ;, L2, (++ i), L3, (i = 0)) (i = 2) L4 ~i@4}"},
    {"f", "{ while (a) { if (b) continue; break; } }",
     "{while(L2, (bool)a, {if((bool)b, jump L2@1) jump L3@1}, ;, L3)}"},
    // The switch's break label first, then the case labels as they stand.
    {"f", "{ switch (a) { case 1: break; case 'b': default: ; } }",
     "{switch[default:L5 1:L3 98:L4](a, {L3 jump L2@1 L4 L5 ;}, L2)}"},
    {"f", "{ switch (ch) { case 2: ; } }", "{switch[default:- 2:L3]((int)ch, {L3 ;}, L2)}"},
    // A continue inside a switch belongs to the enclosing loop.
    {"f", "{ while (a) switch (b) { case 1: continue; } }",
     "{while(L2, (bool)a, switch[default:- 1:L5](b, {L5 jump L2@2}, L4), ;, L3)}"},
    {"f", "{ goto end; end: ; }", "{goto end@0 end=L2 ;}"},
    {"f", "{ L: M: }", "{L=L2 M=L3}"},
    {"f", "{ return; }", "{return L1@0(;)}"},
    {"g", "{ return a; }", "{return L1@0(a)}"},
    {"g", "{ return ch; }", "{return L1@0((int)ch)}"},
    // Objects of a block end in reverse order, each behind its own label.
    {"f", "{ int x = 1; int y; }", "{(x = 1) L2 ~y@3 L3 ~x@5}"},
    {"f", "{ { int x; } int y; }", "{{L2 ~x@2} L3 ~y@5}"},
    {"f", "{ _asm int 3\n }", "{asm'int 3 '}"},
    {"f", "{ _asm { mov eax, 1\n L1: add eax, 2 } }",
     "{asm'mov eax , 1 ' L1=L2 asm'add eax , 2 '}"},
    {"f", "{ _asm { } }", "{}"},
    // On one line everything after _asm belongs to the instruction, a "}" too.
    {"f", "{ _asm nop }\n}", "{asm'nop } '}"},
    {"f", "{ typename I; }", "{}"},
    {"f", "{ typedef int J; J j; j = 1; }", "{(j = 1) L2 ~j@2}"},
    {"f", "{ enum E { E1 }; a = E1; }", "{(a = 0)}"},
};

class StatementTreeTest : public StatementTest {
protected:
    static std::string AnonymousName(uint32_t number) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%.8X", number);
        return AnonymousSymbolPrefix + std::string(hex);
    }
};

TEST_F(StatementTreeTest, EveryFormPrintsItsTree) {
    for (const TreeCase& t : TreeCases) {
        SCOPED_TRACE(t.source);
        EXPECT_EQ(ParseBody(t.source, t.function), ParseParsed);
        EXPECT_EQ(Codes(), std::vector<int32_t>{});
        EXPECT_EQ(Printed(), t.tree);
    }
}

TEST_F(StatementTreeTest, ScopeEventsFollowTheSource) {
    ASSERT_EQ(ParseBody("{ int x = 1; { int y; L: ; } while (a) ; }"), ParseParsed);
    EXPECT_EQ(EventTexts(events),
              (std::vector<std::string>{"def x=", "def y", "label L=L2", "label L3", "end y",
                                        "label L4", "label L5", "label L6", "end x",
                                        "label L1"}));
    EXPECT_EQ(Printed(), "{(x = 1) {L=L2 ; L3 ~y@4} while(L4, (bool)a, ;, ;, L5) L6 ~x@8}");
}

TEST_F(StatementTreeTest, BlocksGetScopesNamedByTheAnonymousCounter) {
    uint32_t next = AnonymousNameCounter;
    ASSERT_EQ(ParseBody("{\n{\n}\n}"), ParseParsed);
    const ExprNode& outer = body.front();
    ASSERT_EQ(outer.children.size(), 1u);
    const ExprNode& inner = outer.children.front();
    SymbolRecord* outerScope = outer.value.symbol;
    SymbolRecord* innerScope = inner.value.symbol;
    ASSERT_NE(outerScope, nullptr);
    ASSERT_NE(innerScope, nullptr);
    EXPECT_EQ(outerScope->kind, uint32_t(SymBlock));
    EXPECT_EQ(outerScope->parent, scope);
    EXPECT_EQ(innerScope->parent, outerScope);
    EXPECT_EQ(outerScope->name, AnonymousName(next));
    EXPECT_EQ(innerScope->name, AnonymousName(next + 1));
    EXPECT_EQ(outerScope->definitionLine, 1);
    EXPECT_EQ(innerScope->definitionLine, 2);
    // A block is positioned at its closing brace.
    EXPECT_EQ(inner.line, 3u);
    EXPECT_EQ(outer.line, 4u);
}

// Each node carries the position of the token the Parts name for it.
TEST_F(StatementTreeTest, NodesTakeThePositionsOfTheirClosingTokens) {
    ASSERT_EQ(ParseBody("{\nif (a\n)\nb = 1\n;\nwhile (a)\n;\ndo ; while (b)\n;\n}"),
              ParseParsed);
    const std::vector<ExprNode>& list = body.front().children;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].children[IfCondition].line, 3u);
    EXPECT_EQ(list[0].children[IfThen].line, 5u);
    EXPECT_EQ(list[0].line, 5u);
    EXPECT_EQ(list[1].line, 7u);  // the body's
    EXPECT_EQ(list[2].line, 9u);  // the final ";"
}

// A then- or else-statement that leaves no node still fills its child, and
// the if takes a real position from it.
TEST_F(StatementTreeTest, RefusedBranchesLeaveEmptyChildrenWithPositions) {
    ASSERT_EQ(ParseBody("{\nif (a)\nthrow 1;\nelse try { } catch (int) { }\nb = 1;\n}"),
              ParseParsed);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{kNoRttiOrExceptions, kNoRttiOrExceptions}));
    EXPECT_EQ(Printed(), "{if((bool)a, ;, ;) (b = 1)}");
    const ExprNode& node = body.front().children.front();
    ASSERT_EQ(node.children.size(), 3u);
    EXPECT_GT(node.children[IfThen].line, 0u);
    EXPECT_GT(node.line, 0u);
    EXPECT_EQ(node.line, node.children[IfElse].line);
}

// A loop body that leaves several nodes (an _asm block) is one child, so the
// labels after it keep their places.
TEST_F(StatementTreeTest, SeveralNodesOfOneSubStatementStayOneChild) {
    ASSERT_EQ(ParseBody("{ while (a) _asm { nop\n nop\n } }"), ParseParsed);
    EXPECT_EQ(Printed(), "{while(L2, (bool)a, {asm'nop ' asm'nop '}, ;, L3)}");
    EXPECT_EQ(body.front().children.front().children[WhileBody].value.symbol, nullptr);
}

TEST_F(StatementTreeTest, AsmLinesKeepTheirScopeAndLine) {
    ASSERT_EQ(ParseBody("{\n{\n_asm {\nmov eax,\n a\n}\n}\n}"), ParseParsed);
    const ExprNode& inner = body.front().children.front();
    ASSERT_EQ(inner.children.size(), 2u);
    EXPECT_EQ(inner.children[0].text, "mov eax , ");
    EXPECT_EQ(inner.children[0].value.symbol, inner.value.symbol);
    EXPECT_EQ(inner.children[0].line, 4u);
    EXPECT_EQ(inner.children[1].text, "a ");
    EXPECT_EQ(inner.children[1].line, 5u);
}

}  // namespace

namespace {

class StatementServiceTest : public StatementTest {};

// The service other stages call: one statement into the given list.
TEST_F(StatementServiceTest, OneStatementIntoTheGivenList) {
    scope = FindChildByName(GlobalSpace, "f");
    FeedUnit("while (a) if (b) break; else continue; c = 1;");
    std::vector<ExprNode> list;
    ScopeEventList scopeEvents;
    CurrentCompile.LabelCounter = 10;
    ASSERT_EQ(ParseStatement(scope, error, list, scopeEvents, 0, 0, 1, 8), ParseParsed);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Statement(list.front(), scopeEvents),
              "while(L11, (bool)a, if((bool)b, jump L12@1, jump L11@1), ;, L12)");
    EXPECT_EQ(CurrentCompile.LabelCounter, 12u);
    EXPECT_EQ(NextText(), "c");
}

}  // namespace
