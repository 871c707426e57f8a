// The one token source: replayed and given-back tokens first, then the lexer
// with directives, macro expansion and the include stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stage_seam.h"
#include "core/token.h"

// Also the source's: SavedTokenReplay, BeginTokenReplay and EndTokenReplay,
// declared in core/stage_seam.h because the core calls them.

struct PreprocessorState;

// Results of GetNextToken.
constexpr int32_t TokenDelivered = 0;
constexpr int32_t TokenError = -2;        // error stored in the state's record, not reported
constexpr int32_t TokenEndOfInput = -3;   // end of the main file or of the replayed vector

// Resets the preprocessor and opens the main source file as file index 1.
bool OpenMainSourceFile(const char* path);
// The preprocessor's one reset entry: closes every open file, resets the state
// by value (no stacks, file names, replay or error; reading at a line start with
// macros expanded) and empties the macro table.
void ResetPreprocessor();
// Delivers the next token into `out`; returns a Token* result above.
int32_t GetNextToken(PreprocessorState& state, Token& out);
// The token GetNextToken would deliver next, left where it is: null with
// `result` set to GetNextToken's result when none comes. Valid until the
// stream is read or given tokens back.
const Token* PeekNextToken(PreprocessorState& state, int32_t& result);
// Gives back n consecutive tokens; they come out again in their order. While
// replaying they go to the replay's push-back. Else, when they are the tokens
// the source files delivered last (still held), only the held index moves
// back over them; other tokens go to the source's push-back.
void PushBackTokens(PreprocessorState& state, const Token* first, size_t n);
// PushBackTokens that may move the tokens out of the range, which then keeps
// them only as moved-from tokens.
void MoveBackTokens(PreprocessorState& state, Token* first, size_t n);
// Replays `tokens` from `index` with `pending` as its given-back tokens (only
// when both are set); null `tokens` reads the source files again.
void SetTokenReplay(const std::vector<Token>* tokens, int32_t index,
                    const std::vector<Token>* pending);

