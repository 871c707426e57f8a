// while, do-while and for loops with their continue and break labels.
#include <utility>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "parser/declarations/declaration_services.h"
#include "parser/statements/statement_helpers.h"
#include "preprocessor/token_stream.h"

namespace {

// The context of a loop's body: its own continue label (counter + 1) and break
// label (counter + 2), taken together as soon as the keyword is read.
StatementContext LoopContext(const StatementContext& c) {
    StatementContext loop = c;
    loop.continueLabel = CurrentCompile.LabelCounter + 1;
    loop.breakLabel = CurrentCompile.LabelCounter + 2;
    CurrentCompile.LabelCounter += 2;
    return loop;
}

// The init-statement of a for loop into `init`: an expression statement, a
// declaration (its variables stay visible after the loop) or ";". True when
// one of them took it, else false with `r` the outcome to return.
bool ParseForInit(const StatementContext& c, std::vector<ExprNode>& init, ParseOutcome& r) {
    StatementContext own = c;
    own.statements = &init;
    ParseOutcome furthest = r = ParseExpressionStatement(own);
    if (r <= 0) return r == ParseParsed;
    ErrorRecord best;
    AssignErrorRecord(best, *c.error);
    ErrorRecord local;
    r = ParseDeclaration(c.scope, local, &init, c.events, nullptr, nullptr, 0);
    if (r == ParseWrong) r = ReportStatementError(local);
    if (r <= 0) return r == ParseParsed;
    KeepFurthestError(r, local, furthest, best);
    // An empty init-statement leaves no child: `for (;;)` has five.
    ErrorRecord empty;
    std::vector<ExprNode> nothing;
    own.error = &empty;
    own.statements = &nothing;
    if ((r = ParseEmptyStatement(own)) <= 0) return r == ParseParsed;
    KeepFurthestError(r, empty, furthest, best);
    AssignErrorRecord(*c.error, best);
    r = ReportStatementError(best);
    return false;
}

// The step after the condition's ";": an expression or nothing, then ")",
// whose position the step node takes.
bool ParseForStep(const StatementContext& c, ExprNode& step, ParseOutcome& r) {
    Token close;
    if (!ReadTokenInto(close)) {
        r = ParseEnd;
        return false;
    }
    if (close.kind != PunctCloseParen) {
        UnreadTokens(1, &close);
        if (!ParseStatementExpression(c, step, r)) return false;
        if (!ExpectToken(*c.error, PunctCloseParen, ")", &close, r)) return false;
    }
    SetTreePosition(step, close);
    return true;
}

}  // namespace

// "while" "(" condition ")" statement
ParseOutcome ParseWhileStatement(const StatementContext& c) {
    if (NestingGuard()) return ParseEnd;
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwWhile, keyword);
    if (r != ParseParsed) return r;
    const StatementContext loop = LoopContext(c);
    Token open;
    if (!ExpectToken(*c.error, PunctOpenParen, "(", &open, r)) return r;
    c.statements->push_back(MakeStatementNode(StmtWhile));
    ExprNode& node = c.statements->back();
    PlaceLabel(c, node.children, loop.continueLabel);
    node.children.emplace_back();
    if (!ParseConditionAfter(c, node.children[WhileCondition], open, kWhileConditionNotBool,
                             PunctCloseParen, ")", r))
        return r;
    if (!ParseSubStatement(loop, node.children, r)) return r;
    node.children.push_back(MakeStatementNode(StmtEmpty));
    PlaceLabel(c, node.children, loop.breakLabel);
    node.file = node.children[WhileBody].file;
    node.line = node.children[WhileBody].line;
    return ParseParsed;
}

// "do" statement "while" "(" condition ")" ";"
ParseOutcome ParseDoWhileStatement(const StatementContext& c) {
    if (NestingGuard()) return ParseEnd;
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwDo, keyword);
    if (r != ParseParsed) return r;
    c.statements->push_back(MakeStatementNode(StmtDoWhile));
    ExprNode& node = c.statements->back();
    const StatementContext loop = LoopContext(c);
    if (!ParseSubStatement(loop, node.children, r)) return r;
    PlaceLabel(c, node.children, loop.continueLabel);
    Token open, semicolon;
    if (!ExpectToken(*c.error, KwWhile, "while", nullptr, r)) return r;
    if (!ExpectToken(*c.error, PunctOpenParen, "(", &open, r)) return r;
    node.children.emplace_back();
    if (!ParseConditionAfter(c, node.children[DoWhileCondition], open, kWhileConditionNotBool,
                             PunctCloseParen, ")", r))
        return r;
    PlaceLabel(c, node.children, loop.breakLabel);
    if (!ExpectToken(*c.error, PunctSemicolon, ";", &semicolon, r)) return r;
    SetOwnPosition(node, semicolon);
    return ParseParsed;
}

// "for" "(" init-statement [condition] ";" [step] ")" statement
ParseOutcome ParseForStatement(const StatementContext& c) {
    if (NestingGuard()) return ParseEnd;
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwFor, keyword);
    if (r != ParseParsed) return r;
    const StatementContext loop = LoopContext(c);
    Token open;
    if (!ExpectToken(*c.error, PunctOpenParen, "(", &open, r)) return r;
    c.statements->push_back(MakeStatementNode(StmtFor));
    ExprNode& node = c.statements->back();

    std::vector<ExprNode> init;
    if (!ParseForInit(c, init, r)) return r;
    StatementContext condition = c;
    condition.statements = &node.children;
    if (ParseEmptyStatement(condition) != ParseParsed) {
        node.children.emplace_back();
        if (!ParseConditionAfter(c, node.children[ForCondition], open, kForConditionNotBool,
                                 PunctSemicolon, ";", r))
            return r;
    }
    ExprNode step = MakeStatementNode(StmtEmpty);
    if (!ParseForStep(c, step, r)) return r;
    if (!ParseSubStatement(loop, node.children, r)) return r;
    PlaceLabel(c, node.children, loop.continueLabel);
    node.children.push_back(std::move(step));
    PlaceLabel(c, node.children, loop.breakLabel);
    for (ExprNode& n : init) node.children.push_back(std::move(n));
    node.file = node.children[ForBody].file;
    node.line = node.children[ForBody].line;
    return ParseParsed;
}
