// Expanding a macro use: the argument list of a function-like macro, aliases,
// and the substitution of the body.
#include <cstdlib>
#include <cstring>

#include "core/diagnostic_codes.h"
#include "preprocessor/directives.h"
#include "preprocessor/lexer.h"
#include "preprocessor/macros.h"
#include "preprocessor/preprocessor_state.h"

namespace {

// Macro uses nested inside argument lists (each one an expansion within an
// expansion) beyond which the input ends with the nesting diagnostic, so that
// deeply nested arguments cannot exhaust the stack.
constexpr int32_t MaxExpansionNesting = 128;
int32_t ExpansionNesting = 0;

// One expansion in progress. The definition is a copy: an #undef or a
// precompiled-header load met while the arguments are read cannot free what
// the expansion still uses.
struct Expansion {
    std::string name;  // the name the source used, for messages
    MacroDef def;
    int32_t directiveLine = 0;      // 0: arguments come from the source
    int32_t line = 0;               // line of the previous token on a directive line
    bool argumentsRead = false;     // some "(" ... ")" was consumed
    bool lineEndedAtName = false;   // failed: nothing followed the name on the directive line
    std::vector<std::vector<std::string>> arguments;
};

bool FailAt(PreprocessorState& state, const Expansion& e, uint32_t code, const Token& token) {
    StoreErrorAtToken(state.error, code, token, false);
    state.error.firstText = e.name;
    return false;
}

bool FailAtCurrentNamed(PreprocessorState& state, const Expansion& e, uint32_t code) {
    FailAtCurrent(state, code);
    state.error.firstText = e.name;
    return false;
}

// Results of reading one token of an argument list (besides a Lexed* error).
constexpr int32_t GotToken = 0;
constexpr int32_t GotExpansion = 1;  // a macro use, already expanded into `expanded`
constexpr int32_t GotNothing = 2;    // end of file, or of the directive line

bool ExpandNested(PreprocessorState& state, std::vector<Token>& result);

// Reads the next token from the source (directive lines among the arguments
// are processed) or from the directive line.
int32_t ReadArgumentToken(PreprocessorState& state, Expansion& e, Token& token,
                          std::vector<Token>& expanded, bool expandNames) {
    if (e.directiveLine != 0) {
        int32_t r = ReadDirectiveToken(state, token, e.line);
        if (r == LexedError) return LexedError;
        if (r == LexedEndOfFile) return GotNothing;
        e.line = r;
        return GotToken;
    }
    for (;;) {
        switch (LexToken(state, token)) {
        case LexedToken:
            return GotToken;
        case LexedDirective:
            if (!ProcessDirective(state)) return LexedError;
            break;
        case LexedContinuation:
            break;
        case LexedMacroName:
            if (!expandNames) return GotToken;
            if (!ExpandNested(state, expanded)) return LexedError;
            return GotExpansion;
        case LexedEndOfFile:
            return GotNothing;
        default:
            return LexedError;
        }
    }
}

// The "(" that must follow a function-like macro's name (252 otherwise).
bool ReadOpeningParenthesis(PreprocessorState& state, Expansion& e) {
    Token token;
    std::vector<Token> unused;
    int32_t r = ReadArgumentToken(state, e, token, unused, false);
    if (r == LexedError) return false;
    if (r == GotNothing) {
        // Nothing after the name on a directive line: #define may make an alias of it.
        e.lineEndedAtName = e.directiveLine != 0 && !e.argumentsRead;
        if (token.text.empty()) return FailAtCurrentNamed(state, e, kMacroNeedsArguments);
        return FailAt(state, e, kMacroNeedsArguments, token);
    }
    if (token.kind != PunctOpenParen) return FailAt(state, e, kMacroNeedsArguments, token);
    return true;
}

// The arguments up to the ")" that closes the list: commas split them at
// bracket depth 0; "(" and "[" nest, braces do not.
bool CollectArguments(PreprocessorState& state, Expansion& e) {
    size_t last = e.def.parameters.size() - 1;
    e.arguments.assign(e.def.parameters.size(), std::vector<std::string>());
    e.argumentsRead = true;
    size_t i = 0;
    std::vector<char> brackets;
    for (;;) {
        Token token;
        std::vector<Token> expanded;
        int32_t r = ReadArgumentToken(state, e, token, expanded, true);
        if (r == LexedError) return false;
        if (r == GotNothing) {
            if (e.directiveLine == 0) return FailAtCurrent(state, kMissingParenthesis);
            if (token.text.empty()) return FailAtCurrentNamed(state, e, kMacroNeedsArguments);
            return FailAt(state, e, kMacroNeedsArguments, token);
        }
        std::vector<std::string>& argument = e.arguments[i];
        if (r == GotExpansion) {
            for (const Token& t : expanded) argument.push_back(t.text);
            continue;
        }
        bool closesList = false;
        if (token.kind == PunctCloseParen) {
            while (!brackets.empty() && brackets.back() != '(') brackets.pop_back();
            if (brackets.empty()) closesList = true;
            else brackets.pop_back();
        } else if (token.kind == PunctCloseBracket) {
            while (!brackets.empty() && brackets.back() != '[') brackets.pop_back();
            if (!brackets.empty()) brackets.pop_back();
        } else if (token.kind == PunctOpenParen || token.kind == PunctOpenBracket) {
            brackets.push_back(token.text[0]);
        } else if (token.kind == PunctComma && brackets.empty()) {
            if (i == last) return FailAt(state, e, kTooManyMacroArguments, token);
            ++i;
            continue;
        }
        if (closesList) {
            if (i != last) return FailAt(state, e, kTooFewMacroArguments, token);
            return true;
        }
        argument.push_back(token.text);
    }
}

bool IsAlias(const MacroDef& def) {
    return def.body.size() == 1 &&
           def.body[0].compare(0, std::strlen(MacroAliasPrefix), MacroAliasPrefix) == 0;
}

// The body with the arguments put in, every token at the reading position just
// past the macro use.
void Substitute(const PreprocessorState& state, const Expansion& e, std::vector<Token>& result) {
    Token model;
    if (!state.includeStack.empty()) {
        const SourceFile& file = state.includeStack.back();
        model.file = file.fileIndex;
        model.line = file.line;
        model.column = file.column;
    }
    size_t prefix = std::strlen(MacroParameterPrefix);
    for (const std::string& text : e.def.body) {
        if (text.compare(0, prefix, MacroParameterPrefix) == 0) {
            size_t index = std::strtoul(text.c_str() + prefix, nullptr, 10);
            if (index < e.arguments.size()) {
                for (const std::string& argument : e.arguments[index]) {
                    SetTokenText(model, argument);
                    result.push_back(model);
                }
                continue;
            }
        }
        SetTokenText(model, text);
        result.push_back(model);
    }
}

bool Expand(PreprocessorState& state, Expansion& e, std::vector<Token>& result) {
    size_t aliasSteps = 0;
    for (;;) {
        e.arguments.clear();
        if (!e.def.parameters.empty()) {
            if (!ReadOpeningParenthesis(state, e) || !CollectArguments(state, e)) return false;
        }
        if (!IsAlias(e.def)) break;
        std::string target = e.def.body[0].substr(std::strlen(MacroAliasPrefix));
        MacroMap::const_iterator found = MacroTable.find(target);
        // An alias whose macro is gone (or a chain that loops) stands for the
        // plain name it was written as.
        if (found == MacroTable.end() || ++aliasSteps > MacroTable.size()) {
            e.def.body.assign(1, target);
            break;
        }
        e.def = found->second;
    }
    Substitute(state, e, result);
    return true;
}

bool ExpandNested(PreprocessorState& state, std::vector<Token>& result) {
    return ExpandMacro(state, result, 0);
}

}  // namespace

bool ExpandMacro(PreprocessorState& state, std::vector<Token>& result, int32_t directiveLine) {
    result.clear();
    state.aliasTarget.clear();
    if (!state.pendingMacro) return false;
    if (ExpansionNesting >= MaxExpansionNesting) return FailAtCurrent(state, kNestingTooDeep);
    Expansion e;
    e.name = state.pendingMacro->first;
    e.def = state.pendingMacro->second;
    e.directiveLine = directiveLine;
    e.line = directiveLine;
    ++ExpansionNesting;
    bool ok = Expand(state, e, result);
    --ExpansionNesting;
    // Only this expansion's own missing argument list names an alias; a failure
    // passed up from a nested expansion does not.
    state.aliasTarget = !ok && e.lineEndedAtName ? e.name : std::string();
    return ok;
}
