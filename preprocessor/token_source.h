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
// The preprocessor's one reset entry: closes every open file and clears the
// stacks, the file names, the replay source and the macro table, and sets the
// reading flags.
void ResetPreprocessor();
// Delivers the next token into `out`; returns a Token* result above.
int32_t GetNextToken(PreprocessorState& state, Token& out);
// Gives back n consecutive tokens; they come out again in their order. While
// replaying they go to the replay's push-back, else to the source's.
void PushBackTokens(PreprocessorState& state, const Token* first, size_t n);
// PushBackTokens that moves the tokens out of the range, which keeps them
// only as moved-from tokens.
void MoveBackTokens(PreprocessorState& state, Token* first, size_t n);
// Replays `tokens` from `index` with `pending` as its given-back tokens (only
// when both are set); null `tokens` reads the source files again.
void SetTokenReplay(const std::vector<Token>* tokens, int32_t index,
                    const std::vector<Token>* pending);

