/*
 * Feeds the parsers from the global Preprocessor and reports preprocessing errors on the way.
 * Reads and peeks first test ReportingStopped, then ask the token source, then record the token's
 * place in CurrentTokenPosition; a TokenError is reported once and sets that flag, so later reads
 * fail at once. Parsers collect tokens in a vector and hand back its tail to retry, which does not
 * move CurrentTokenPosition back. The two skips build on the same reading and giving back, with
 * bracket depths deciding where they stop.
 */
#include "preprocessor/token_stream.h"

#include "core/diagnostics.h"
#include "preprocessor/directives.h"
#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_source.h"

SourcePosition CurrentTokenPosition;

namespace {

void SetCurrentTokenPosition(const Token& token) {
    CurrentTokenPosition.file = token.file;
    CurrentTokenPosition.line = token.line;
    CurrentTokenPosition.column = token.column;
}

// A preprocessing error ends the input whatever a lookahead decides, so it is
// never held; all further reporting stops.
void ReportPreprocessingError() {
    // The vector is detached just for this one report and put back afterwards, so whoever
    // installed it goes on with the same pointer.
    std::vector<ErrorRecord>* held = DiagnosticReports.HeldDiagnostics;
    DiagnosticReports.HeldDiagnostics = nullptr;
    ReportDiagnostic(Preprocessor.error);
    DiagnosticReports.HeldDiagnostics = held;
    DiagnosticReports.ReportingStopped = 1;
}

// Reads the next token for a parser. False at end of input, once reporting is
// stopped (the input has ended for good), and after a preprocessing error,
// which is reported here and stops all further reporting.
bool ReadStreamToken(Token& out) {
    if (DiagnosticReports.ReportingStopped) return false;
    int32_t r = GetNextToken(Preprocessor, out);
    if (r == TokenDelivered) {
        SetCurrentTokenPosition(out);
        return true;
    }
    if (r == TokenError) ReportPreprocessingError();
    return false;
}

// The bracket depths a recovery skip keeps.
struct BracketDepths {
    int32_t brace = 0;
    int32_t bracket = 0;
    int32_t paren = 0;

    bool AllZero() const { return brace == 0 && bracket == 0 && paren == 0; }
    // Counts an opening '[' or '(' up, or a closing ']' or ')' down to no less than 0.
    void Count(TokenKind kind) {
        // A '}' is not counted here: both skips deal with it before calling, since at brace depth
        // 0 it belongs to the enclosing block. Stopping at 0 lets a stray ')' pass: in "a ) ;"
        // paren stays 0 and the ';' still ends SkipToRecoveryPoint.
        if (kind == PunctOpenBrace) ++brace;
        else if (kind == PunctOpenBracket) ++bracket;
        else if (kind == PunctOpenParen) ++paren;
        else if (kind == PunctCloseBracket && bracket > 0) --bracket;
        else if (kind == PunctCloseParen && paren > 0) --paren;
    }
};

// Emptied vectors kept for their storage; a few, none of them huge.
std::vector<std::vector<Token>> SpareTokenVectors;
constexpr size_t MaxSpareTokenVectors = 16;
constexpr size_t MaxSpareTokenCapacity = 4096;
constexpr size_t FreshTokenCapacity = 32;  // most declarations fit

}  // namespace

std::vector<Token> TakeTokenVector() {
    std::vector<Token> tokens;
    if (SpareTokenVectors.empty()) {
        tokens.reserve(FreshTokenCapacity);
    } else {
        tokens = std::move(SpareTokenVectors.back());
        SpareTokenVectors.pop_back();
    }
    return tokens;
}

void KeepTokenVector(std::vector<Token>&& tokens) {
    if (SpareTokenVectors.size() >= MaxSpareTokenVectors ||
        tokens.capacity() > MaxSpareTokenCapacity)
        return;
    tokens.clear();
    SpareTokenVectors.push_back(std::move(tokens));
}

Token* NextParserToken(std::vector<Token>& consumed) {
    // The slot is filled in place and removed on failure, so the vector's size counts just the
    // tokens really read, which the marks of GiveBackTokensSince rely on. Later growth of the
    // vector may invalidate the returned pointer.
    Token& token = consumed.emplace_back();
    if (ReadStreamToken(token)) return &token;
    consumed.pop_back();
    return nullptr;
}

bool ReadTokenInto(Token& out) { return ReadStreamToken(out); }

const Token* PeekParserToken() {
    if (DiagnosticReports.ReportingStopped) return nullptr;
    int32_t r = TokenDelivered;
    const Token* next = PeekNextToken(Preprocessor, r);
    if (next) {
        SetCurrentTokenPosition(*next);
        return next;
    }
    if (r == TokenError) ReportPreprocessingError();
    return nullptr;
}

int32_t ReadTokenOnLine(Token& out, int32_t line) {
    if (DiagnosticReports.ReportingStopped) return ParseEnd;
    int32_t r = ReadDirectiveToken(Preprocessor, out, line);
    // TokenError is negative too, so it must be tested before the r < 0 that means the line has
    // ended.
    if (r == TokenError) {
        ReportPreprocessingError();
        return ParseEnd;
    }
    if (r < 0) return 0;
    SetCurrentTokenPosition(out);
    return 1;
}

void UnreadTokens(size_t n, const Token* first) {
    if (n == 0) return;
    PushBackTokens(Preprocessor, first, n);
}

// With 5 tokens consumed and mark 3, the last 2 go back and 2 is returned; the resize then drops
// their possibly moved-from remains.
ParseOutcome GiveBackTokensSince(std::vector<Token>& consumed, size_t mark) {
    if (mark >= consumed.size()) return 0;
    size_t n = consumed.size() - mark;
    MoveBackTokens(Preprocessor, consumed.data() + mark, n);
    consumed.resize(mark);
    return static_cast<ParseOutcome>(n);
}

bool KeepFurthestError(ParseOutcome outcome, const ErrorRecord& error, ParseOutcome& furthest,
                       ErrorRecord& kept) {
    // Starting from 0, outcomes 2, 5, 5 keep the error of the first 5; zero and negative outcomes
    // are not stored.
    if (outcome <= furthest) return false;
    furthest = outcome;
    AssignErrorRecord(kept, error);
    return true;
}

ParseOutcome SkipToRecoveryPoint() {
    BracketDepths depth;
    Token token;
    for (;;) {
        if (!ReadTokenInto(token)) return ParseEnd;
        if (token.kind == PunctCloseBrace) {
            if (depth.brace == 0) {
                UnreadTokens(1, &token);
                return ParseParsed;
            }
            // The ';' inside "{ a; b; }" are passed over because brace is 1; the matching '}' ends
            // the skip even if a '(' inside was left open.
            if (--depth.brace == 0) return ParseParsed;
        } else if (token.kind == PunctSemicolon) {
            if (depth.AllZero()) return ParseParsed;
        } else {
            depth.Count(token.kind);
        }
    }
}

ParseOutcome SkipToParameterListEnd() {
    BracketDepths depth;
    Token token;
    for (;;) {
        if (!ReadTokenInto(token)) return ParseEnd;
        if (token.kind == PunctCloseParen && depth.AllZero()) return ParseParsed;
        if (token.kind == PunctCloseBrace) {
            if (depth.brace == 0) {
                UnreadTokens(1, &token);
                return ParseWrong;
            }
            if (--depth.brace == 0) return ParseWrong;
        } else if (token.kind == PunctSemicolon && depth.AllZero()) {
            // Left unread, so a SkipToRecoveryPoint that follows ends right here; the '}' of a
            // block opened while skipping stays consumed instead.
            UnreadTokens(1, &token);
            return ParseWrong;
        } else {
            depth.Count(token.kind);
        }
    }
}
