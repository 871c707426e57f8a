// Expression statements and empty statements.
#include <utility>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "parser/expressions/expression_services.h"
#include "parser/statements/statement_helpers.h"
#include "preprocessor/token_stream.h"

namespace {

// A class template named without arguments is no value.
bool IsBareTemplate(const ExprNode& node) {
    return node.kind == NodeExpression && node.type.category == CategoryTemplateName &&
           node.type.modifiers.empty();
}

// Error 6 for a bare template at the expression's first token; the statement is dropped.
ParseOutcome RefuseBareTemplate(const ExprNode& node, const Token& first) {
    // A record of its own leaves the caller's *c.error untouched. The statement has been read up
    // to its semicolon by now, so no recovery skip is needed and ParseParsed lets parsing go on
    // behind it.
    ErrorRecord error;
    SetErrorAtToken(error, kTemplateNeedsArguments, first);
    SymbolRecord* tmpl = node.type.base.record;
    if (tmpl) error.firstText = error.secondText = tmpl->name;
    error.relatedSymbol = tmpl;
    return ReportDiagnostic(error) ? ParseStop : ParseParsed;
}

}  // namespace

// expression ";"
ParseOutcome ParseExpressionStatement(const StatementContext& c) {
    ExprNode node;
    std::vector<Token> consumed = TakeTokenVector();
    ParseOutcome r = ParseCommaExpression(c.scope, *c.error, node, consumed);
    // Only ParseWrong is reported here. A positive outcome goes back unreported with its error in
    // *c.error, because ParseStatement then tries the other statement forms and keeps the error of
    // the one that got furthest.
    if (r == ParseWrong) r = ReportStatementError(*c.error);
    if (r != ParseParsed) {
        KeepTokenVector(std::move(consumed));
        return r;
    }
    Token* semicolon = NextParserToken(consumed);
    if (!semicolon) return ParseEnd;
    if (semicolon->kind != PunctSemicolon) {
        SetErrorAtToken(*c.error, kExpectedOtherToken, *semicolon);
        c.error->secondText = ";";
        // Giving back from index 0 returns the expression's tokens too, not just the one that
        // should have been a semicolon, so another statement form can start at the first token
        // again.
        r = GiveBackTokensSince(consumed, 0);
        KeepTokenVector(std::move(consumed));
        return r;
    }
    if (IsBareTemplate(node)) r = RefuseBareTemplate(node, consumed.front());
    else {
        SetTreePosition(node, *semicolon);
        c.statements->push_back(std::move(node));
    }
    KeepTokenVector(std::move(consumed));
    return r;
}

// ";"
ParseOutcome ParseEmptyStatement(const StatementContext& c) {
    Token semicolon;
    ParseOutcome r = ReadLeadingToken(*c.error, PunctSemicolon, semicolon);
    if (r != ParseParsed) return r;
    // A lone semicolon still makes a node, so it counts as one statement for ParseSubStatement.
    ExprNode node = MakeStatementNode(StmtEmpty);
    SetOwnPosition(node, semicolon);
    c.statements->push_back(std::move(node));
    return ParseParsed;
}
