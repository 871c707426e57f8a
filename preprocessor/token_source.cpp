#include "preprocessor/token_source.h"

#include "core/diagnostic_codes.h"
#include "preprocessor/directives.h"
#include "preprocessor/lexer.h"
#include "preprocessor/macros.h"
#include "preprocessor/preprocessor_state.h"

namespace {

// Moves the last token of a stack into `out`.
void PopInto(std::vector<Token>& stack, Token& out) {
    out = std::move(stack.back());
    stack.pop_back();
}

int32_t NextReplayedToken(PreprocessorState& state, Token& out) {
    if (!state.replayPushBack.empty()) {
        PopInto(state.replayPushBack, out);
        return TokenDelivered;
    }
    const std::vector<Token>& source = *state.replaySource;
    if (state.replayIndex < 0 || static_cast<size_t>(state.replayIndex) >= source.size())
        return TokenEndOfInput;
    out = source[static_cast<size_t>(state.replayIndex)];
    ++state.replayIndex;
    return TokenDelivered;
}

// Delivered tokens that stay held at least; twice as many are held before the
// oldest are dropped in one block.
constexpr size_t HeldWindow = 4096;

// Equal in every field a reader of the token sees.
bool SameToken(const Token& a, const Token& b) {
    return a.line == b.line && a.column == b.column && a.file == b.file && a.kind == b.kind &&
           a.continued == b.continued && a.text == b.text;
}

// Keeps a token the source files are delivering (classified); only called
// while no given-back token waits, so it joins the delivered held tokens.
void HoldDelivered(PreprocessorState& state, Token& token) {
    if (token.kind == TokenUnset) ClassifyToken(token);
    std::vector<Token>& held = state.held;
    if (held.size() >= 2 * HeldWindow)
        held.erase(held.begin(), held.end() - static_cast<std::ptrdiff_t>(HeldWindow));
    held.push_back(token);
    state.heldNext = held.size();
}

// Gives back n tokens by moving heldNext back over them: only when they are
// the last n held tokens delivered and nothing waits on the push-back stack
// (which comes out before the held tokens).
bool GiveBackHeld(PreprocessorState& state, const Token* first, size_t n) {
    if (!state.pushBackStack.empty() || n > state.heldNext) return false;
    const Token* held = state.held.data() + (state.heldNext - n);
    for (size_t i = 0; i < n; ++i)
        if (!SameToken(held[i], first[i])) return false;
    state.heldNext -= n;
    return true;
}

// Result of the helpers below when reading has to go on.
constexpr int32_t ReadOn = 1;

// The current file has ended: error 255 while it has open groups, else it is
// closed; ReadOn when the including file goes on.
int32_t CloseFinishedFile(PreprocessorState& state) {
    SourceFile& file = state.includeStack.back();
    if (!state.conditionalStacks.back().empty()) {
        SetErrorAt(state.error, kMissingEndif, file.fileIndex, static_cast<uint32_t>(file.line),
                   static_cast<uint32_t>(file.column));
        return TokenError;
    }
    file.input.Close();
    state.includeStack.pop_back();
    state.conditionalStacks.pop_back();
    if (state.includeStack.empty()) return TokenEndOfInput;
    state.atLineStart = 1;
    return ReadOn;
}

// Expands the macro the lexer reported: its first token goes to `out` and the
// rest is given back; ReadOn when the expansion is empty.
int32_t DeliverExpansion(PreprocessorState& state, Token& out) {
    std::vector<Token> expansion;
    if (!ExpandMacro(state, expansion, 0)) return TokenError;
    if (expansion.empty()) return ReadOn;
    out = std::move(expansion.front());
    HoldDelivered(state, out);
    MoveBackTokens(state, expansion.data() + 1, expansion.size() - 1);
    return TokenDelivered;
}

}  // namespace

bool OpenMainSourceFile(const char* path) {
    ResetPreprocessor();
    SourceFile file;
    if (!file.input.Open(path)) return false;
    PreprocessorState& state = Preprocessor;
    state.fileNames.emplace_back(path);
    file.fileIndex = 1;
    state.includeStack.push_back(std::move(file));
    state.conditionalStacks.emplace_back();
    return true;
}

void ResetPreprocessor() {
    PreprocessorState& state = Preprocessor;
    while (!state.includeStack.empty()) {
        state.includeStack.back().input.Close();
        state.includeStack.pop_back();
    }
    state = {};
    ResetMacroTable();
}

namespace {

// GetNextToken before the classification of unset kinds.
int32_t NextToken(PreprocessorState& state, Token& out) {
    if (state.replaySource) return NextReplayedToken(state, out);
    if (!state.pushBackStack.empty()) {
        PopInto(state.pushBackStack, out);
        return TokenDelivered;
    }
    if (state.heldNext < state.held.size()) {
        out = state.held[state.heldNext++];
        return TokenDelivered;
    }
    for (;;) {
        if (state.includeStack.empty()) return TokenEndOfInput;
        int32_t result = ReadOn;
        switch (LexToken(state, out)) {
        case LexedToken:
            HoldDelivered(state, out);
            return TokenDelivered;
        case LexedDirective:
            if (!ProcessDirective(state)) return TokenError;
            break;
        case LexedContinuation:
            break;
        case LexedMacroName:
            result = DeliverExpansion(state, out);
            break;
        case LexedEndOfFile:
            result = CloseFinishedFile(state);
            break;
        default:
            return TokenError;
        }
        if (result != ReadOn) return result;
    }
}

}  // namespace

int32_t GetNextToken(PreprocessorState& state, Token& out) {
    int32_t r = NextToken(state, out);
    // A token made without a kind (by hand, or by a producer that forgot it)
    // is classified here, so parsers never see TokenUnset.
    if (r == TokenDelivered && out.kind == TokenUnset) ClassifyToken(out);
    return r;
}

namespace {
// The stack given-back tokens go to: the replay's while replaying.
std::vector<Token>& PushBackTarget(PreprocessorState& state) {
    return state.replaySource ? state.replayPushBack : state.pushBackStack;
}
}  // namespace

void PushBackTokens(PreprocessorState& state, const Token* first, size_t n) {
    if (!state.replaySource && GiveBackHeld(state, first, n)) return;
    std::vector<Token>& target = PushBackTarget(state);
    for (size_t i = n; i > 0; --i) target.push_back(first[i - 1]);
}

void MoveBackTokens(PreprocessorState& state, Token* first, size_t n) {
    if (!state.replaySource && GiveBackHeld(state, first, n)) return;
    std::vector<Token>& target = PushBackTarget(state);
    for (size_t i = n; i > 0; --i) target.push_back(std::move(first[i - 1]));
}

const Token* PeekNextToken(PreprocessorState& state, int32_t& result) {
    result = TokenDelivered;
    std::vector<Token>& stack = PushBackTarget(state);
    if (stack.empty()) {
        if (!state.replaySource && state.heldNext < state.held.size())
            return &state.held[state.heldNext];
        if (state.replaySource && state.replayIndex >= 0 &&
            static_cast<size_t>(state.replayIndex) < state.replaySource->size()) {
            const Token& next = (*state.replaySource)[static_cast<size_t>(state.replayIndex)];
            if (next.kind != TokenUnset) return &next;
        }
        // Read it and give it back: a token the source files delivered goes
        // back by the held index, a replayed one onto the replay's push-back.
        Token token;
        result = GetNextToken(state, token);
        if (result != TokenDelivered) return nullptr;
        PushBackTokens(state, &token, 1);
        if (stack.empty()) return &state.held[state.heldNext];
    }
    Token& top = stack.back();
    if (top.kind == TokenUnset) ClassifyToken(top);
    return &top;
}

void SetTokenReplay(const std::vector<Token>* tokens, int32_t index,
                    const std::vector<Token>* pending) {
    PreprocessorState& state = Preprocessor;
    state.replaySource = tokens;
    state.replayIndex = index;
    if (tokens && pending) {
        if (pending != &state.replayPushBack) state.replayPushBack = *pending;
    } else {
        state.replayPushBack.clear();
    }
}

SavedTokenReplay BeginTokenReplay(const std::vector<Token>& tokens) {
    PreprocessorState& state = Preprocessor;
    SavedTokenReplay saved;
    saved.source = state.replaySource;
    saved.index = state.replayIndex;
    if (state.replaySource) saved.pushBack = std::move(state.replayPushBack);
    SetTokenReplay(&tokens, 0, nullptr);
    return saved;
}

void EndTokenReplay(SavedTokenReplay& saved) {
    SetTokenReplay(saved.source, saved.index, nullptr);
    if (saved.source) Preprocessor.replayPushBack = std::move(saved.pushBack);
}
