// The preprocessor's #if and #elif conditions, evaluated by the expression parser.
#include "core/diagnostic_codes.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_source.h"

namespace {

// The constant's truth, tested in the width of its type.
bool IsNonzero(const ExprNode& node) {
    uint32_t kind = node.type.category == CategoryFundamental ? node.type.base.word : 0;
    switch (kind) {
    case KindBool: case KindChar: case KindUnsignedChar:
        return node.value.u8 != 0;
    case KindShort: case KindUnsignedShort:
        return node.value.u16 != 0;
    case KindInt: case KindUnsignedInt: case KindLong: case KindUnsignedLong:
        return node.value.u32 != 0;
    case KindFloat:
        return node.value.f32 != 0.0f;
    default:
        return node.value.f64 != 0.0;
    }
}

}  // namespace

int32_t EvaluatePreprocessorCondition(const std::vector<Token>& tokens, ErrorRecord& error) {
    // The expression parser pulls from the token stream rather than from a list, so the tokens are
    // replayed through it. No return may come between here and EndTokenReplay, or the stream would
    // stay in replay.
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    ExprNode result;
    std::vector<Token> consumed;
    ParseOutcome outcome = ParseCommaExpression(nullptr, error, result, consumed);
    Token extra;
    // Probed while the replay is still active: after EndTokenReplay the same call would read from
    // the input outside this line.
    bool leftOver = GetNextToken(Preprocessor, extra) == TokenDelivered;
    EndTokenReplay(saved);

    // The tokens ran out inside the expression, as in "1 +". The error goes to the last token; an
    // empty list leaves the position of a default Token.
    if (outcome == ParseEnd) {
        Token last;
        if (!tokens.empty()) last = tokens.back();
        SetErrorAt(error, kUnfinishedExpression, last.file, static_cast<uint32_t>(last.line),
                   static_cast<uint32_t>(last.column));
        return -2;
    }
    if (outcome == ParseStop) {
        // A stop leaves code 0, so a result of -2 does not by itself mean that a diagnostic is
        // stored.
        error.code = 0;
        return -2;
    }
    if (outcome != ParseParsed) return -2;
    if (leftOver) {
        SetErrorAtToken(error, kUnexpectedToken, extra);
        return -2;
    }
    // Only a constant has a truth value here (a string literal has none).
    if (result.valueClass != ValueConstant) {
        SetErrorAtToken(error, kUnexpectedToken, tokens.front());
        return -2;
    }
    // False is 2 and not 0, so callers have to compare the result instead of testing it as a bool.
    return IsNonzero(result) ? 1 : 2;
}
