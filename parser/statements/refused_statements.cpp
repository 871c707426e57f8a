// try and throw: exceptions are not part of the language, so both are refused
// and skipped so that compiling can go on. They leave no node.
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "parser/statements/statement_helpers.h"
#include "preprocessor/token_stream.h"

namespace {

// Error 227 naming the keyword: true when the host says stop.
bool RefuseKeyword(ErrorRecord& error, const Token& keyword) {
    SetErrorAtToken(error, kNoRttiOrExceptions, keyword);
    return ReportDiagnostic(error);
}

}  // namespace

// "try" block { "catch" "(" declaration ")" block }
ParseOutcome RejectTryStatement(const StatementContext& c) {
    if (NestingGuard()) return ParseEnd;
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwTry, keyword);
    if (r != ParseParsed) return r;
    if (RefuseKeyword(*c.error, keyword)) return ParseStop;
    // The recovery skip takes a whole brace block, or a parenthesised list and the block after it.
    if (SkipToRecoveryPoint() != ParseParsed) return ParseEnd;
    for (;;) {
        Token next;
        if (!ReadTokenInto(next)) return ParseEnd;
        if (next.kind != KwCatch) {
            UnreadTokens(1, &next);
            return ParseParsed;
        }
        if (SkipToRecoveryPoint() != ParseParsed) return ParseEnd;
    }
}

// "throw" [expression] ";"
ParseOutcome RejectThrowStatement(const StatementContext& c) {
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwThrow, keyword);
    if (r != ParseParsed) return r;
    if (RefuseKeyword(*c.error, keyword)) return ParseStop;
    return SkipToRecoveryPoint();
}
