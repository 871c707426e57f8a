/*
 * Carries out the token, error and node steps that the statement parsers share. A positive outcome
 * means that a construct was not recognised and nothing was reported, so the dispatcher may try
 * another form. Once a construct is recognised, its failures go through ReportStatementError or
 * SettleSubParse instead. The helpers returning bool leave the outcome in `r` when they fail, and
 * the caller returns it as it stands without reporting again. Sub-statements go back through
 * ParseStatement with a node list of their own.
 */
#include "parser/statements/statement_helpers.h"

#include <utility>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"
#include "parser/declarations/scope_entries.h"
#include "parser/expressions/expression_services.h"
#include "preprocessor/token_stream.h"

ParseOutcome ReadLeadingToken(ErrorRecord& error, TokenKind kind, Token& token) {
    if (!ReadTokenInto(token)) return ParseEnd;
    if (token.kind == kind) return ParseParsed;
    SetErrorAtToken(error, kUnexpectedToken, token);
    UnreadTokens(1, &token);
    // The error is only stored, not reported: this positive outcome sends the dispatcher on to its
    // next form, which reads the same token again.
    return 1;
}

ParseOutcome ReportStatementError(const ErrorRecord& error) { return ReportAndRecover(error); }

ParseOutcome ReportAtToken(ErrorRecord& error, uint32_t code, const Token& at,
                           const char* firstText) {
    SetErrorAtToken(error, code, at);
    error.firstText = firstText;
    return ReportStatementError(error);
}

ParseOutcome SettleSubParse(ParseOutcome r, const ErrorRecord& error) {
    // A positive count passed on from inside a recognised construct would make the dispatcher try
    // other forms although the leading tokens are already used up. So 3 is reported and becomes
    // the outcome of the recovery, while -1 and -3 pass through unchanged.
    if (r > 0 || r == ParseWrong) return ReportStatementError(error);
    return r;
}

bool ExpectToken(ErrorRecord& error, TokenKind kind, const char* expected, Token* out,
                 ParseOutcome& r) {
    Token token;
    if (!ReadTokenInto(token)) {
        r = ParseEnd;
        return false;
    }
    if (token.kind == kind) {
        // `r` is not written on success, so it has a meaning only after false.
        if (out) *out = std::move(token);
        return true;
    }
    SetErrorAtToken(error, kExpectedOtherToken, token);
    error.secondText = expected;
    UnreadTokens(1, &token);
    r = ReportStatementError(error);
    return false;
}

bool ParseStatementExpression(const StatementContext& c, ExprNode& node, ParseOutcome& r) {
    std::vector<Token> consumed = TakeTokenVector();
    r = ParseCommaExpression(c.scope, *c.error, node, consumed);
    // The consumed tokens are not needed after a failure either, since it is reported here rather
    // than retried as another form.
    KeepTokenVector(std::move(consumed));
    if (r == ParseParsed) return true;
    r = SettleSubParse(r, *c.error);
    return false;
}

bool ParseSubStatement(const StatementContext& c, std::vector<ExprNode>& into, ParseOutcome& r) {
    std::vector<ExprNode> made;
    StatementContext inner = c;
    // A separate list shows how many nodes the statement made. The copied context still shares the
    // error record, the scope events and the break and continue labels of the enclosing construct.
    inner.statements = &made;
    inner.caseTable = nullptr;
    r = ParseStatement(inner);
    if (r != ParseParsed) {
        // What a failed statement appended stays, as the nodes of any failed construct do.
        for (ExprNode& n : made) into.push_back(std::move(n));
        r = SettleSubParse(r, *c.error);
        return false;
    }
    if (made.size() == 1) {
        into.push_back(std::move(made.front()));
        return true;
    }
    // A refused statement leaves nothing; an _asm block may leave several lines.
    ExprNode one = MakeStatementNode(made.empty() ? StmtEmpty : StmtBlock);
    // With no node to take a position from, the current token position stands in, because parents
    // such as ParseIfStatement copy their own position from this child.
    one.file = static_cast<uint32_t>(CurrentTokenPosition.file);
    one.line = static_cast<uint32_t>(CurrentTokenPosition.line);
    if (!made.empty()) {
        one.file = made.back().file;
        one.line = made.back().line;
        one.children = std::move(made);
    }
    into.push_back(std::move(one));
    return true;
}

bool ConvertToFundamental(ExprNode& node, uint32_t kind, SymbolRecord* scope) {
    return ConvertOperand(node, MakeFundamentalType(kind), nullptr, ConvertImplicit, scope);
}

// The list is passed apart from c.statements because a switch puts its break label among its own
// children, while case labels go into the list of the block being parsed.
void PlaceLabel(const StatementContext& c, std::vector<ExprNode>& into, uint32_t label) {
    CreateLabelSymbol(into, *c.events, c.scope, nullptr, label, -1, -1);
}

uint32_t ScopeEventCount(const StatementContext& c) {
    return static_cast<uint32_t>(c.events->size());
}

void SetOwnPosition(ExprNode& node, const Token& at) {
    node.file = static_cast<uint32_t>(at.file);
    node.line = static_cast<uint32_t>(at.line);
}

void SetTreePosition(ExprNode& node, const Token& at) {
    SetNodePosition(node, static_cast<uint32_t>(at.file), static_cast<uint32_t>(at.line));
}

ExprNode MakeStatementNode(StatementKind kind) {
    ExprNode node;
    node.kind = kind;
    return node;
}

bool ParseCondition(const StatementContext& c, ExprNode& node, uint32_t code, ParseOutcome& r) {
    Token open;
    // The opening token is kept because a failed conversion is reported there, after the
    // expression has been read.
    if (!ExpectToken(*c.error, PunctOpenParen, "(", &open, r)) return false;
    return ParseConditionAfter(c, node, open, code, PunctCloseParen, ")", r);
}

bool ParseConditionAfter(const StatementContext& c, ExprNode& node, const Token& open,
                         uint32_t code, TokenKind close, const char* closeText,
                         ParseOutcome& r) {
    if (!ParseStatementExpression(c, node, r)) return false;
    // The conversion comes before the closing token is checked, so a condition that is both
    // unconvertible and unclosed gets the error `code`, not the one for the missing token.
    if (!ConvertToFundamental(node, KindBool, c.scope)) {
        r = ReportAtToken(*c.error, code, open, "(");
        return false;
    }
    Token end;
    if (!ExpectToken(*c.error, close, closeText, &end, r)) return false;
    SetTreePosition(node, end);
    return true;
}
