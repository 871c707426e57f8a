// The parsers' token stream: reading, giving back and skipping tokens.
#pragma once
#include <cstddef>
#include <vector>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/token.h"

// Where the last token delivered to a parser stood.
extern SourcePosition CurrentTokenPosition;

// An empty vector for the tokens a parse consumes, with the storage of one
// given back earlier when there is one.
std::vector<Token> TakeTokenVector();
// Keeps the vector's storage (not its tokens) for a later TakeTokenVector.
void KeepTokenVector(std::vector<Token>&& tokens);

// Reads a token and appends it to `consumed`; returns the appended element
// (valid until the vector changes), or null at end of input or after a
// preprocessing error (which is then reported and stops all reporting).
Token* NextParserToken(std::vector<Token>& consumed);
// The next token, left unread (valid until the stream is read or given tokens
// back); null as NextParserToken's. The current token position moves to it,
// as reading and giving it back would move it.
const Token* PeekParserToken();
// Reads a token into `out` without recording it; false as NextParserToken's null.
bool ReadTokenInto(Token& out);
// Reads the next token into `out` only when it stands on `line` or continues
// it (macros on the line expanded): 1 read; 0 when the line has ended
// (nothing consumed); -3 once reporting has stopped or after a preprocessing
// error, reported as NextParserToken reports it.
int32_t ReadTokenOnLine(Token& out, int32_t line);
// Gives back n consecutive tokens; they are read again in the same order.
void UnreadTokens(size_t n, const Token* first);
// Gives back every token appended to `consumed` since `mark` and erases them;
// returns their number (the positive outcome of a routine that failed), 0 when
// there were none.
ParseOutcome GiveBackTokensSince(std::vector<Token>& consumed, size_t mark);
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
