// The small steps every statement parser repeats: the leading token, a required
// token, an expression, a sub-statement, labels and positions.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"
#include "parser/statements/statement_parsers.h"

// Reads the construct's first token into `token`: 0 when it is of `kind`; 1
// with error 1 stored at it and the token given back when not; -3 at the end.
ParseOutcome ReadLeadingToken(ErrorRecord& error, TokenKind kind, Token& token);

// Reports `error`: -1 when the host says stop, else the recovery skip's outcome.
ParseOutcome ReportStatementError(const ErrorRecord& error);
// Stores `code` at `at` with `firstText` and reports it as ReportStatementError.
ParseOutcome ReportAtToken(ErrorRecord& error, uint32_t code, const Token& at,
                           const char* firstText);
// A sub-parser's outcome as the recognised construct around it returns it: a
// positive count or -2 is reported; 0 and the other negative outcomes stay.
ParseOutcome SettleSubParse(ParseOutcome r, const ErrorRecord& error);

// Reads a token that must be of `kind` into `out` (when given): true when it
// is. Otherwise false with `r` the outcome to return: -3 at the end, or after
// error 5 (found text, `expected`) was reported at the token, given back first
// so that the recovery skip reads it again.
bool ExpectToken(ErrorRecord& error, TokenKind kind, const char* expected, Token* out,
                 ParseOutcome& r);

// Parses an expression (commas and ">" allowed) into `node`: true when parsed.
// Otherwise false with `r` the outcome to return (errors reported first).
bool ParseStatementExpression(const StatementContext& c, ExprNode& node, ParseOutcome& r);

// Parses a sub-statement and appends it to `into` as exactly one node (an empty
// node when the statement left none, a block of them when it left several), so
// that its parent's children keep their positions: true when parsed, else
// false with `r` the outcome to return (errors reported first).
bool ParseSubStatement(const StatementContext& c, std::vector<ExprNode>& into, ParseOutcome& r);

// Converts a condition to bool (a selector or case value to int) in place.
bool ConvertToFundamental(ExprNode& node, uint32_t kind, SymbolRecord* scope);

// Places the anonymous label `label` as a StmtLabel node at the end of `into`.
void PlaceLabel(const StatementContext& c, std::vector<ExprNode>& into, uint32_t label);
// The number of scope events recorded so far.
uint32_t ScopeEventCount(const StatementContext& c);

// Sets a node's own position words (not its children's) to the token's.
void SetOwnPosition(ExprNode& node, const Token& at);
// Gives a node and its subtree the token's file and line.
void SetTreePosition(ExprNode& node, const Token& at);
// A node of `kind` with everything else empty.
ExprNode MakeStatementNode(StatementKind kind);

// "(" condition ")" into `node`, converted to bool (refused with `code` at the
// "(" when it cannot be), positioned at the ")": true when parsed, else false
// with `r` the outcome to return.
bool ParseCondition(const StatementContext& c, ExprNode& node, uint32_t code, ParseOutcome& r);
// A condition after its "(" was read, up to and with the closing `close` kind.
bool ParseConditionAfter(const StatementContext& c, ExprNode& node, const Token& open,
                         uint32_t code, TokenKind close, const char* closeText,
                         ParseOutcome& r);
