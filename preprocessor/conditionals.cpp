// Conditional compilation: #if, #ifdef, #ifndef, #elif, #else, #endif, the
// skipping of false groups and the reading of #if expressions.
#include <cstring>

#include "core/diagnostic_codes.h"
#include "parser/expressions/expression_services.h"
#include "preprocessor/directives.h"
#include "preprocessor/lexer.h"
#include "preprocessor/macros.h"
#include "preprocessor/preprocessor_state.h"

namespace {

constexpr int32_t GroupTaken = 1;      // inside a taken #if/#ifdef/#ifndef/#elif group
constexpr int32_t ElseTaken = 2;       // inside a taken #else group
constexpr int32_t ConditionTrue = 1;
constexpr int32_t ConditionFalse = 2;

ConditionalStack& CurrentGroups(PreprocessorState& state) { return state.conditionalStacks.back(); }

bool IsDefinedName(const std::string& name) {
    return IsPredefinedMacroName(name) || MacroTable.count(name) != 0;
}

// Error `code` with the directive word (without '#') as its text at the
// current position; returns false.
bool FailWithWord(PreprocessorState& state, uint32_t code, const char* word) {
    FailAtCurrent(state, code);
    state.error.firstText = word;
    return false;
}

// After "#else" or "#endif" nothing may follow on the line (256).
bool CheckDirectiveEnd(PreprocessorState& state, const char* word) {
    int32_t r = CheckLineEnd(state);
    if (r == LexedError) return false;
    if (r == 1) return FailWithWord(state, kTextAfterDirective, word);
    return true;
}

// Evaluates the expression after #if or #elif and enters the group when it is
// true. 1 entered, 2 false (the group must be skipped), -2 error stored.
int32_t EnterIfTrue(PreprocessorState& state, int32_t line, const char* word) {
    int32_t r = EvaluateIfExpression(state, line);
    if (r == LexedEndOfFile) {
        FailWithWord(state, kMissingCondition, word);
        return LexedError;
    }
    if (r == LexedError) return LexedError;
    if (r == ConditionTrue) CurrentGroups(state).push_back(GroupTaken);
    return r;
}

// Skips a false group. Returns SkippedToElif or SkippedToElse with the
// directive's name in `name`, or 0 when #endif has closed the groups (`ok`
// set) or an error is stored (`ok` clear).
int32_t SkipToNextGroup(PreprocessorState& state, Token& name, bool& ok) {
    int32_t r = SkipConditionalGroup(state, name);
    ok = false;
    if (r == LexedEndOfFile) FailAtCurrent(state, kMissingEndif);
    else if (r == SkippedToEndif) ok = CheckDirectiveEnd(state, "endif");
    else if (r != LexedError) return r;
    return 0;
}

// After a false condition: skips groups until one is taken or #endif closes them.
bool SkipFalseGroups(PreprocessorState& state) {
    for (;;) {
        Token name;
        bool ok = false;
        int32_t r = SkipToNextGroup(state, name, ok);
        if (r == 0) return ok;
        if (r == SkippedToElse) {
            if (!CheckDirectiveEnd(state, "else")) return false;
            CurrentGroups(state).push_back(ElseTaken);
            return true;
        }
        r = EnterIfTrue(state, name.line, "elif");
        if (r != ConditionFalse) return r == ConditionTrue;
    }
}

// The operand of `defined`: "( NAME )", the name read without expansion; the
// ")" token becomes the marker that tells whether NAME is defined.
bool ReadDefinedOperand(PreprocessorState& state, const Token& defined, int32_t& line,
                        Token& marker) {
    Token open;
    int32_t r = ReadDirectiveToken(state, open, line);
    if (r == LexedError) return false;
    if (r == LexedEndOfFile) return StoreMissingOperand(state.error, "defined", open, defined);
    line = r;
    if (open.kind != PunctOpenParen) {
        StoreErrorAtToken(state.error, kExpectedOtherToken, open, true);
        state.error.secondText = "(";
        return false;
    }
    Token name;
    state.expandMacros = 0;
    r = ReadDirectiveToken(state, name, line);
    state.expandMacros = 1;
    if (r == LexedError) return false;
    if (r == LexedEndOfFile) return StoreMissingOperand(state.error, "defined", name, open);
    line = r;
    if (!CheckNameStart(state, name)) return false;
    r = ReadDirectiveToken(state, marker, line);
    if (r == LexedError) return false;
    if (r == LexedEndOfFile) return FailAtCurrent(state, kMissingParenthesis);
    line = r;
    if (marker.kind != PunctCloseParen) {
        StoreErrorAtToken(state.error, kExpectedOtherToken, marker, true);
        state.error.secondText = ")";
        return false;
    }
    SetTokenText(marker, IsDefinedName(name.text) ? "`宏定義判斷_true" : "`宏定義判斷_false");
    return true;
}

// An identifier left on the line after expansion: only true and false are allowed.
bool IsIdentifierStart(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

}  // namespace

int32_t SkipConditionalGroup(PreprocessorState& state, Token& name) {
    state.expandMacros = 0;
    int32_t depth = 0;
    int32_t result = 0;
    while (result == 0) {
        Token token;
        int32_t r = LexToken(state, token);
        if (r == LexedEndOfFile || r == LexedError) {
            result = r;
            break;
        }
        if (r != LexedDirective) continue;
        name = Token();
        r = ReadDirectiveToken(state, name, token.line);
        if (r == LexedError) {
            result = r;
            break;
        }
        if (r == LexedEndOfFile) continue;  // a line holding only '#'
        DirectiveWord word = DirectiveWordOf(name.text);
        if (word == DirectiveIf || word == DirectiveIfdef || word == DirectiveIfndef) {
            ++depth;
        } else if (word == DirectiveEndif) {
            if (depth == 0) result = SkippedToEndif;
            else --depth;
        } else if (depth == 0 && (word == DirectiveElif || word == DirectiveElse)) {
            result = word == DirectiveElif ? SkippedToElif : SkippedToElse;
        }
    }
    state.expandMacros = 1;
    return result;
}

int32_t EvaluateIfExpression(PreprocessorState& state, int32_t line) {
    std::vector<Token> tokens;
    for (;;) {
        Token token;
        int32_t r = ReadDirectiveToken(state, token, line);
        if (r == LexedEndOfFile) break;
        if (r == LexedError) return LexedError;
        line = r;
        if (token.text == "defined") {
            Token marker;
            if (!ReadDefinedOperand(state, token, line, marker)) return LexedError;
            tokens.push_back(std::move(marker));
            continue;
        }
        if (IsIdentifierStart(token.text[0]) && token.kind != KwTrue && token.kind != KwFalse) {
            StoreErrorAtToken(state.error, kUnknownIdentifier, token, true);
            return LexedError;
        }
        tokens.push_back(std::move(token));
    }
    if (tokens.empty()) return LexedEndOfFile;
    return EvaluatePreprocessorCondition(tokens, state.error);
}

bool ProcessIfdef(PreprocessorState& state, const Token& directive, bool wantDefined) {
    Token name;
    if (!ReadNameOperand(state, directive, wantDefined ? "#ifdef" : "#ifndef", name)) return false;
    state.expandMacros = 1;
    if (!CheckNameStart(state, name) || !CheckNothingFollows(state, kTextAfterName))
        return false;
    if (IsDefinedName(name.text) != wantDefined) return SkipFalseGroups(state);
    CurrentGroups(state).push_back(GroupTaken);
    return true;
}

bool ProcessIf(PreprocessorState& state, const Token& directive) {
    state.expandMacros = 1;
    int32_t r = EnterIfTrue(state, directive.line, "if");
    if (r == ConditionFalse) return SkipFalseGroups(state);
    return r == ConditionTrue;
}

bool ProcessElifOrElse(PreprocessorState& state, const Token& directive) {
    state.expandMacros = 1;
    ConditionalStack& groups = CurrentGroups(state);
    if (groups.empty() || groups.back() == ElseTaken)
        return StoreErrorAtToken(state.error, kUnmatchedDirective, directive, true);
    groups.pop_back();
    // The later groups are skipped unread, but an #elif or #else after an
    // #else is still an unmatched directive.
    bool afterElse = directive.kind == KwElse;
    for (;;) {
        Token name;
        bool ok = false;
        int32_t r = SkipToNextGroup(state, name, ok);
        if (r == 0) return ok;
        if (afterElse) return StoreErrorAtToken(state.error, kUnmatchedDirective, name, true);
        afterElse = r == SkippedToElse;
    }
}

bool ProcessEndif(PreprocessorState& state, const Token& directive) {
    state.expandMacros = 1;
    ConditionalStack& groups = CurrentGroups(state);
    if (groups.empty())
        return StoreErrorAtToken(state.error, kUnmatchedDirective, directive, true);
    groups.pop_back();
    return CheckDirectiveEnd(state, "endif");
}
