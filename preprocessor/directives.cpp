// The directive dispatch and the directives that work on the macro table or
// the line itself: #define, #undef, #pragma and #error.
#include "preprocessor/directives.h"

#include <cstring>
#include <unordered_map>

#include "core/diagnostic_codes.h"
#include "preprocessor/lexer.h"
#include "preprocessor/macros.h"
#include "preprocessor/preprocessor_state.h"

namespace {

// The parameter list after "F(": names separated by commas up to ")". `line`
// moves on to the line of the ")", where the body starts.
bool ReadMacroParameters(PreprocessorState& state, MacroDef& def, int32_t& line) {
    for (;;) {
        Token name;
        line = ReadDirectiveToken(state, name, line);
        if (line == LexedError) return false;
        if (line == LexedEndOfFile) return FailAtCurrent(state, kMissingParenthesis);
        if (!CheckNameStart(state, name)) return false;
        if (FindNameIndex(def.parameters, name.text) >= 0)
            return StoreErrorAtToken(state.error, kDuplicateParameter, name, true);
        def.parameters.push_back(name.text);

        Token next;
        line = ReadDirectiveToken(state, next, line);
        if (line == LexedError) return false;
        if (line == LexedEndOfFile) return FailAtCurrent(state, kMissingParenthesis);
        if (next.kind == PunctCloseParen) return true;
        if (next.kind != PunctComma) {
            StoreErrorAtToken(state.error, kExpectedOtherToken, next, true);
            state.error.secondText = ")";
            return false;
        }
    }
}

// A function-like macro named with nothing after it on the line, as the whole
// body so far: the body becomes an alias of that macro. Any other failure of
// an expansion in the body stands.
bool TakeAliasBody(PreprocessorState& state, MacroDef& def) {
    if (state.error.code != kMacroNeedsArguments || state.aliasTarget.empty() ||
        !def.body.empty())
        return false;
    def.body.push_back(MacroAliasPrefix + state.aliasTarget);
    state.aliasTarget.clear();
    SetErrorAt(state.error, 0, -1, 0, 0);
    return true;
}

// The replacement tokens up to the end of the line, macros expanded as read.
bool ReadMacroBody(PreprocessorState& state, MacroDef& def, int32_t line) {
    state.expandMacros = 1;
    for (;;) {
        Token token;
        int32_t r = ReadDirectiveToken(state, token, line);
        if (r == LexedEndOfFile) return true;
        if (r == LexedError) return TakeAliasBody(state, def);
        line = r;
        int32_t index = FindNameIndex(def.parameters, token.text);
        if (index >= 0) def.body.push_back(MacroParameterPrefix + std::to_string(index));
        else def.body.push_back(token.text);
    }
}

// What follows the macro name: the character right after it decides between
// an empty macro, a parameter list and a body.
bool ReadMacroDefinition(PreprocessorState& state, MacroDef& def, int32_t line) {
    SourceFile& file = CurrentSourceFile(state);
    int32_t c = ReadSourceChar(file.input);
    if (c == SourceReadError) {
        StoreReadFailure(state);
        return false;
    }
    if (c == SourceEndOfFile) return true;
    if (c == SourceNewline) {
        ++file.line;
        file.column = 0;
        state.atLineStart = 1;
        return true;
    }
    if (c == '(') {
        ++file.column;
        if (!ReadMacroParameters(state, def, line)) return false;
    } else {
        UnreadSourceChar(file.input, c);
    }
    return ReadMacroBody(state, def, line);
}

bool ProcessDefine(PreprocessorState& state, const Token& directive) {
    Token name;
    if (!ReadNameOperand(state, directive, "#define", name)) return false;
    if (!CheckNameStart(state, name)) return false;
    if (IsPredefinedMacroName(name.text))
        return StoreErrorAtToken(state.error, kReservedMacroName, name, true);
    std::pair<MacroMap::iterator, bool> inserted = MacroTable.emplace(name.text, MacroDef());
    MacroDef& def = inserted.first->second;
    if (!inserted.second) {
        StoreErrorAtToken(state.error, kDuplicateSymbol, name, true);
        state.error.earlierFile = static_cast<uint32_t>(def.file);
        state.error.earlierLine = static_cast<uint32_t>(def.line);
        return false;
    }
    def.file = name.file;
    def.line = name.line;
    state.macroBeingDefined = &def;
    bool ok = ReadMacroDefinition(state, def, name.line);
    state.macroBeingDefined = nullptr;
    return ok;
}

bool ProcessUndef(PreprocessorState& state, const Token& directive) {
    Token name;
    if (!ReadNameOperand(state, directive, "#undef", name)) return false;
    state.expandMacros = 1;
    if (!CheckNameStart(state, name) || !CheckNothingFollows(state, kTextAfterName))
        return false;
    if (IsPredefinedMacroName(name.text))
        return StoreErrorAtToken(state.error, kReservedMacroName, name, true);
    MacroTable.erase(name.text);
    return true;
}

// Reads and drops the rest of the line; macros on it are still expanded.
bool ProcessPragma(PreprocessorState& state, const Token& directive) {
    state.expandMacros = 1;
    int32_t line = directive.line;
    for (;;) {
        Token token;
        line = ReadDirectiveToken(state, token, line);
        if (line == LexedEndOfFile) return true;
        if (line == LexedError) return false;
    }
}

// Error 238 with the raw rest of the line as its text; always false.
bool ProcessError(PreprocessorState& state, const Token& directive) {
    state.expandMacros = 1;
    std::string text;
    SourceFile& file = CurrentSourceFile(state);
    for (;;) {
        int32_t c = ReadSourceChar(file.input);
        if (c == SourceReadError) {
            StoreReadFailure(state);
            return false;
        }
        if (c == SourceEndOfFile || c == SourceNewline) break;
        if (c != '\t' && IsIllegalSourceByte(c)) {
            StoreIllegalCharacter(state, c);
            return false;
        }
        text += static_cast<char>(c & 0xFF);
        if (c > 255) text += static_cast<char>(c >> 8);
    }
    StoreErrorAtToken(state.error, kUserError, directive, false);
    state.error.firstText = text;
    return false;
}

struct DirectiveEntry {
    const char* name;
    DirectiveWord word;
    bool (*process)(PreprocessorState&, const Token&);
};

bool ProcessIfdefDirective(PreprocessorState& state, const Token& name) {
    return ProcessIfdef(state, name, true);
}
bool ProcessIfndefDirective(PreprocessorState& state, const Token& name) {
    return ProcessIfdef(state, name, false);
}

const DirectiveEntry Directives[] = {
    {"include", DirectiveInclude, ProcessInclude},
    {"define", DirectiveDefine, ProcessDefine},
    {"undef", DirectiveUndef, ProcessUndef},
    {"ifdef", DirectiveIfdef, ProcessIfdefDirective},
    {"ifndef", DirectiveIfndef, ProcessIfndefDirective},
    {"if", DirectiveIf, ProcessIf},
    {"elif", DirectiveElif, ProcessElifOrElse},
    {"else", DirectiveElse, ProcessElifOrElse},
    {"endif", DirectiveEndif, ProcessEndif},
    {"pragma", DirectivePragma, ProcessPragma},
    {"error", DirectiveError, ProcessError},
};

// The entry of each directive word (null for DirectiveNone).
struct DirectiveIndex {
    std::unordered_map<std::string, DirectiveWord> words;
    const DirectiveEntry* entries[DirectiveError + 1] = {};
    DirectiveIndex() {
        for (const DirectiveEntry& entry : Directives) {
            words.emplace(entry.name, entry.word);
            entries[entry.word] = &entry;
        }
    }
};

const DirectiveIndex& Index() {
    static const DirectiveIndex index;
    return index;
}

}  // namespace

DirectiveWord DirectiveWordOf(const std::string& name) {
    const DirectiveIndex& index = Index();
    auto found = index.words.find(name);
    return found == index.words.end() ? DirectiveNone : found->second;
}

bool ProcessDirective(PreprocessorState& state) {
    state.expandMacros = 0;
    Token name;
    int32_t r = ReadDirectiveToken(state, name, CurrentSourceFile(state).line);
    bool ok = false;
    if (r == LexedEndOfFile) {
        ok = true;  // a line holding only '#'
    } else if (r != LexedError) {
        const DirectiveEntry* found = Index().entries[DirectiveWordOf(name.text)];
        if (found) ok = found->process(state, name);
        else StoreErrorAtToken(state.error, kUnknownDirective, name, true);
    }
    state.expandMacros = 1;
    return ok;
}
