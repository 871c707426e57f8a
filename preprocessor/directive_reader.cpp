// Reading the tokens of one directive line: they stop where the line (with its
// continuations) ends.
#include "core/diagnostic_codes.h"
#include "preprocessor/directives.h"
#include "preprocessor/lexer.h"
#include "preprocessor/macros.h"
#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_source.h"

namespace {

bool Belongs(const Token& token, int32_t line) { return token.continued || token.line == line; }

// Given-back and replayed tokens may have been made by hand without a kind.
int32_t Classified(Token& out) {
    if (out.kind == TokenUnset) ClassifyToken(out);
    return out.line;
}

// Takes the last token of a stack when it belongs to the directive.
int32_t TakeFromStack(std::vector<Token>& stack, Token& out, int32_t line) {
    if (!Belongs(stack.back(), line)) return LexedEndOfFile;
    out = std::move(stack.back());
    stack.pop_back();
    return Classified(out);
}

// Takes the next held token when it belongs to the directive.
int32_t TakeFromHeld(PreprocessorState& state, Token& out, int32_t line) {
    const Token& next = state.held[state.heldNext];
    if (!Belongs(next, line)) return LexedEndOfFile;
    out = next;
    ++state.heldNext;
    return out.line;
}

int32_t TakeFromReplay(PreprocessorState& state, Token& out, int32_t line) {
    if (!state.replayPushBack.empty()) return TakeFromStack(state.replayPushBack, out, line);
    const std::vector<Token>& source = *state.replaySource;
    if (state.replayIndex < 0 || static_cast<size_t>(state.replayIndex) >= source.size())
        return LexedEndOfFile;
    const Token& next = source[static_cast<size_t>(state.replayIndex)];
    if (!Belongs(next, line)) return LexedEndOfFile;
    out = next;
    ++state.replayIndex;
    return Classified(out);
}

// Where the current file stood before a token was lexed, to read it again later.
struct ReadingPoint {
    long offset;
    int32_t line;
    int32_t column;
};

ReadingPoint Remember(const SourceFile& file) {
    return {file.input.Tell(), file.line, file.column};
}

void Restore(SourceFile& file, const ReadingPoint& point) {
    file.input.Seek(point.offset);
    file.line = point.line;
    file.column = point.column;
}

// The macro named by `out` stands on the directive: its expansion's first token
// takes the name's place (and continued flag), the rest is given back. 0 when
// the expansion is empty (lex on): `line` then moves to the line where the
// macro use ended, since its arguments may have continued the directive onto
// later lines. Else the Read result.
int32_t ExpandOnDirectiveLine(PreprocessorState& state, Token& out, int32_t& line) {
    std::vector<Token> expansion;
    if (!ExpandMacro(state, expansion, out.line)) return LexedError;
    if (expansion.empty()) {
        line = CurrentSourceFile(state).line;
        return 0;
    }
    uint8_t continued = out.continued;
    out = std::move(expansion.front());
    out.continued = continued;
    PushBackTokens(state, expansion.data() + 1, expansion.size() - 1);
    return out.line;
}

}  // namespace

int32_t ReadDirectiveToken(PreprocessorState& state, Token& out, int32_t line) {
    if (state.replaySource) return TakeFromReplay(state, out, line);
    if (!state.pushBackStack.empty()) return TakeFromStack(state.pushBackStack, out, line);
    if (state.heldNext < state.held.size()) return TakeFromHeld(state, out, line);
    if (state.includeStack.empty()) return LexedEndOfFile;
    for (;;) {
        SourceFile& file = state.includeStack.back();
        ReadingPoint point = Remember(file);
        switch (LexToken(state, out)) {
        case LexedEndOfFile:
            return LexedEndOfFile;
        case LexedError:
            return LexedError;
        case LexedContinuation:
            continue;
        case LexedDirective:
            Restore(file, point);
            state.atLineStart = 1;
            return LexedEndOfFile;
        case LexedToken:
            if (Belongs(out, line)) return out.line;
            Restore(file, point);
            return LexedEndOfFile;
        default: {  // a macro name
            if (!Belongs(out, line)) {
                Restore(file, point);
                return LexedEndOfFile;
            }
            int32_t r = ExpandOnDirectiveLine(state, out, line);
            if (r != 0) return r;
        }
        }
    }
}

bool StoreErrorAtToken(ErrorRecord& error, uint32_t code, const Token& token, bool withText) {
    SetErrorAt(error, code, token.file, static_cast<uint32_t>(token.line),
               static_cast<uint32_t>(token.column));
    if (withText) error.firstText = token.text;
    return false;
}

bool StoreMissingOperand(ErrorRecord& error, const char* text, const Token& looked,
                         const Token& fallback) {
    StoreErrorAtToken(error, kMissingIdentifier, looked.text.empty() ? fallback : looked, false);
    error.firstText = text;
    return false;
}

bool FailAtCurrent(PreprocessorState& state, uint32_t code) {
    StoreErrorAtCurrent(state, code);
    return false;
}

bool ReadNameOperand(PreprocessorState& state, const Token& directive, const char* text,
                     Token& name) {
    int32_t r = ReadDirectiveToken(state, name, directive.line);
    if (r == LexedError) return false;
    if (r == LexedEndOfFile) return StoreMissingOperand(state.error, text, name, directive);
    return true;
}

bool CheckNameStart(PreprocessorState& state, const Token& name) {
    if (IsIdentStartByte(name.text.c_str())) return true;
    return StoreErrorAtToken(state.error, kInvalidIdentifier, name, true);
}

bool CheckNothingFollows(PreprocessorState& state, uint32_t code) {
    int32_t r = CheckLineEnd(state);
    if (r == LexedError) return false;
    if (r == 1) return FailAtCurrent(state, code);
    return true;
}
