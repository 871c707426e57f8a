// Reading the one token a construct requires next.
#pragma once
#include <vector>

#include "core/diagnostic_codes.h"
#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/token.h"
#include "preprocessor/token_stream.h"

// Reads a token into `consumed` that must be of `kind`: 0 when it is; 1 with
// error 5 stored at it (`text` as the expected token) when not; -3 at the end.
inline ParseOutcome ReadExpectedToken(ErrorRecord& error, std::vector<Token>& consumed,
                                      TokenKind kind, const char* text) {
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == kind) return ParseParsed;
    SetErrorAtToken(error, kExpectedOtherToken, *t);
    error.secondText = text;
    return 1;
}
