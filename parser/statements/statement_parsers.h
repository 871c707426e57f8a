// The statement parsers of a function body and the context they share.
//
// Every parser follows one convention: when its first token is not its own it
// stores error 1 at that token, gives it back and returns 1; once the first
// token matched, it reports its own errors (a missing token is error 5 with the
// found and the expected text) and, when the host lets it go on, skips to the
// next recovery point and returns that skip's outcome. Nodes appended before an
// error stay in the list: a body with a reported error gets no code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/statement_records.h"

struct SymbolRecord;

// What a statement parser is given; parsers hand it on unchanged unless they
// open a block, a loop or a switch.
struct StatementContext {
    SymbolRecord* scope = nullptr;             // the function or the innermost block
    ErrorRecord* error = nullptr;              // where a failed attempt stores its error
    std::vector<ExprNode>* statements = nullptr;  // where the statement's nodes go
    ScopeEventList* events = nullptr;          // the body's scope events
    uint32_t breakLabel = 0;                   // 0 outside loops and switches
    uint32_t continueLabel = 0;                // 0 outside loops
    uint32_t returnLabel = 0;                  // the body's exit label
    uint32_t resultSlotOffset = 0;             // frame offset of the hidden result pointer
    std::vector<CaseEntry>* caseTable = nullptr;  // only in the block of a switch
};

// One statement: the forms are tried in a fixed order and, when none matches,
// the error of the one that got furthest is left in the context's record with
// its count as the result. Nothing is reported here.
ParseOutcome ParseStatement(const StatementContext& c);
// "{" { label | statement | declaration | case-label | default-label } "}"
ParseOutcome ParseCompoundStatement(const StatementContext& c);
// One item of a block (a label, a statement, a declaration, and in a switch's
// block a case or default label): 0 parsed, negative passed up, or the furthest
// count with its error in `best`.
ParseOutcome ParseBlockItem(const StatementContext& block, ErrorRecord& best);
// At the "}" of the context's scope: each object defined in it, the last
// first, gets a label and a destruction marker, and its life ends. Objects of
// the scope were defined after `firstEvent`.
void EndObjectLives(const StatementContext& block, size_t firstEvent);
// identifier ":" — a goto label of the enclosing function; 1 when none stands here.
ParseOutcome ParseLabelDefinition(SymbolRecord* scope, std::vector<ExprNode>& statements,
                                  ScopeEventList& events);
ParseOutcome ParseExpressionStatement(const StatementContext& c);
ParseOutcome ParseEmptyStatement(const StatementContext& c);

ParseOutcome ParseIfStatement(const StatementContext& c);
ParseOutcome ParseSwitchStatement(const StatementContext& c);
// Offered only in the block that is a switch's body (the context's case table).
ParseOutcome ParseCaseLabel(const StatementContext& c);
ParseOutcome ParseDefaultLabel(const StatementContext& c);
ParseOutcome ParseWhileStatement(const StatementContext& c);
ParseOutcome ParseDoWhileStatement(const StatementContext& c);
ParseOutcome ParseForStatement(const StatementContext& c);

ParseOutcome ParseBreakStatement(const StatementContext& c);
ParseOutcome ParseContinueStatement(const StatementContext& c);
ParseOutcome ParseGotoStatement(const StatementContext& c);
ParseOutcome ParseReturnStatement(const StatementContext& c);

// Exceptions are not part of the language: both are refused with error 227
// and skipped, leaving no node.
ParseOutcome RejectTryStatement(const StatementContext& c);
ParseOutcome RejectThrowStatement(const StatementContext& c);
