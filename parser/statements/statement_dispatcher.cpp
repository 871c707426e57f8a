// The statement dispatcher: every statement form in a fixed order, the error
// of the form that got furthest kept when none matches.
#include "core/symbol_record.h"
#include "parser/statements/statement_parsers.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

bool Always(const StatementContext&) { return true; }
bool InsideBreakable(const StatementContext& c) { return c.breakLabel != 0; }
bool InsideLoop(const StatementContext& c) { return c.continueLabel != 0; }

// "_asm" line | "_asm" "{" lines "}"
ParseOutcome AsmStatement(const StatementContext& c) {
    return ParseAsmStatement(c.scope, *c.error, *c.statements, *c.events);
}

struct StatementForm {
    ParseOutcome (*parse)(const StatementContext&);
    bool (*tried)(const StatementContext&);
};

// After the expression statement, which stores its error in the caller's record.
// Outside loops and switches "break" and "continue" are no statements at all:
// the other forms refuse the keyword.
const StatementForm StatementForms[] = {
    {ParseIfStatement, Always},         {ParseSwitchStatement, Always},
    {ParseWhileStatement, Always},      {ParseDoWhileStatement, Always},
    {ParseForStatement, Always},        {RejectTryStatement, Always},
    {ParseBreakStatement, InsideBreakable}, {ParseContinueStatement, InsideLoop},
    {ParseGotoStatement, Always},       {ParseReturnStatement, Always},
    {RejectThrowStatement, Always},     {AsmStatement, Always},
    {ParseCompoundStatement, Always},   {ParseEmptyStatement, Always},
};

}  // namespace

// expression-statement | if | switch | while | do | for | try | break | continue
//   | goto | return | throw | _asm | block | ";"
ParseOutcome ParseStatement(const StatementContext& c) {
    StatementContext own = c;
    own.caseTable = nullptr;
    ParseOutcome furthest = ParseExpressionStatement(own);
    if (furthest <= 0) return furthest;
    for (const StatementForm& form : StatementForms) {
        if (!form.tried(own)) continue;
        ErrorRecord local;
        own.error = &local;
        ParseOutcome r = form.parse(own);
        if (r <= 0) return r;
        KeepFurthestError(r, local, furthest, *c.error);
    }
    return furthest;
}

// The same, for callers that hold no statement context.
ParseOutcome ParseStatement(SymbolRecord* scope, ErrorRecord& error,
                            std::vector<ExprNode>& statements, ScopeEventList& events,
                            uint32_t breakLabel, uint32_t continueLabel, uint32_t returnLabel,
                            uint32_t resultSlotOffset) {
    StatementContext c;
    c.scope = scope;
    c.error = &error;
    c.statements = &statements;
    c.events = &events;
    c.breakLabel = breakLabel;
    c.continueLabel = continueLabel;
    c.returnLabel = returnLabel;
    c.resultSlotOffset = resultSlotOffset;
    return ParseStatement(c);
}
