// The directive processor: the line after a '#' that starts a line, the
// conditional groups and the include files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_record.h"
#include "core/token.h"

struct PreprocessorState;

// The directive names.
enum DirectiveWord : uint8_t {
    DirectiveNone, DirectiveInclude, DirectiveDefine, DirectiveUndef, DirectiveIfdef,
    DirectiveIfndef, DirectiveIf, DirectiveElif, DirectiveElse, DirectiveEndif, DirectivePragma,
    DirectiveError
};
// The directive `name` names (one hash lookup); DirectiveNone for any other text.
DirectiveWord DirectiveWordOf(const std::string& name);

// Processes the directive whose '#' the lexer has just read. True: reading goes
// on after it; false: an error is stored in the state's error record.
bool ProcessDirective(PreprocessorState& state);

// Reads the next token of a directive whose previous token stood on `line`; a
// token belongs to the directive when it is on that line or continues it.
// Returns the token's line, -3 when the next token does not belong (nothing is
// consumed), or -2 on an error. Macro names on the line are expanded.
int32_t ReadDirectiveToken(PreprocessorState& state, Token& out, int32_t line);

// Results of SkipConditionalGroup at depth 0 (besides -3 end of file, -2 error).
constexpr int32_t SkippedToElif = 1;  // its name consumed, its expression not
constexpr int32_t SkippedToElse = 2;
constexpr int32_t SkippedToEndif = 3;
// Skips the text of a false group up to its #elif, #else or #endif; `name`
// receives that directive's name token.
int32_t SkipConditionalGroup(PreprocessorState& state, Token& name);

// Evaluates the rest of an #if or #elif line whose name stood on `line`:
// 1 true, 2 false, -3 no expression on the line, -2 error stored.
int32_t EvaluateIfExpression(PreprocessorState& state, int32_t line);

// Loads the configured precompiled header in place of an #include; the loaded
// unit's file names go into `fileNames` (handed over empty). False with the
// error stored, its position left to the caller.
bool IncludePrecompiledHeader(ErrorRecord& error, std::vector<std::string>& fileNames);

// The conditional directives, dispatched by ProcessDirective; `name` is the
// directive name token.
bool ProcessIfdef(PreprocessorState& state, const Token& name, bool wantDefined);
bool ProcessIf(PreprocessorState& state, const Token& name);
bool ProcessElifOrElse(PreprocessorState& state, const Token& name);
bool ProcessEndif(PreprocessorState& state, const Token& name);
// #include with the host's resolver.
bool ProcessInclude(PreprocessorState& state, const Token& name);

// Stores `code` at the token's position, with the token's text as first text
// when `withText` is set; returns false for the caller to pass on.
bool StoreErrorAtToken(ErrorRecord& error, uint32_t code, const Token& token, bool withText);
// Error 247, "`text` without its operand", at the token that was looked at,
// or at `fallback` when the file ended (the looked-at token is then empty).
bool StoreMissingOperand(ErrorRecord& error, const char* text, const Token& looked,
                         const Token& fallback);
// Stores `code` at the current reading position; returns false.
bool FailAtCurrent(PreprocessorState& state, uint32_t code);
// Reads the name operand of #define, #undef, #ifdef or #ifndef. False with
// 247 (`text` naming the directive) or a lexer error stored.
bool ReadNameOperand(PreprocessorState& state, const Token& directive, const char* text,
                     Token& name);
// Error 3 unless the name starts like an identifier.
bool CheckNameStart(PreprocessorState& state, const Token& name);
// Only blanks and comments may follow on the line, else `code` at the current
// position.
bool CheckNothingFollows(PreprocessorState& state, uint32_t code);
