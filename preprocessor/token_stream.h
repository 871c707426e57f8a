// The parsers' token stream: reading, giving back and skipping tokens.
#pragma once
#include <cstddef>
#include <vector>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/stage_seam.h"
#include "core/token.h"

// Also the stream's: CurrentTokenPosition, NextParserToken, PeekParserToken and
// GiveBackTokensSince, declared in core/stage_seam.h because the core calls them.

// An empty vector for the tokens a parse consumes, with the storage of one
// given back earlier when there is one.
std::vector<Token> TakeTokenVector();
// Keeps the vector's storage (not its tokens) for a later TakeTokenVector.
void KeepTokenVector(std::vector<Token>&& tokens);

// Reads a token into `out` without recording it; false as NextParserToken's null.
bool ReadTokenInto(Token& out);
// Reads the next token into `out` only when it stands on `line` or continues
// it (macros on the line expanded): 1 read; 0 when the line has ended
// (nothing consumed); -3 once reporting has stopped or after a preprocessing
// error, reported as NextParserToken reports it.
int32_t ReadTokenOnLine(Token& out, int32_t line);
// Gives back n consecutive tokens; they are read again in the same order.
void UnreadTokens(size_t n, const Token* first);
// The furthest-error rule of alternatives: a positive outcome strictly greater
// than `furthest` replaces it and copies `error` into `kept` (true then); on
// equal counts the earlier alternative's error stays. Start `furthest` at 0.
bool KeepFurthestError(ParseOutcome outcome, const ErrorRecord& error, ParseOutcome& furthest,
                       ErrorRecord& kept);
// Skips past the next ';' at depth 0 or a '}' closing a block opened while
// skipping; a '}' of the enclosing block is left unread. 0, or -3 at end of input.
ParseOutcome SkipToRecoveryPoint();
// Skips to the ')' closing a parameter list: 0 (consumed), -2, or -3.
ParseOutcome SkipToParameterListEnd();
