// The lexer: blanks, comments and tokens of the current source file, with
// line and column counting and the predefined names.
#include "preprocessor/lexer.h"

#include <cstring>
#include <string>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "preprocessor/preprocessor_state.h"

namespace {


bool IsDoubleByte(int32_t c) { return c > 255; }
bool IsLetter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }

void AppendChar(std::string& text, int32_t c) {
    text += static_cast<char>(c & 0xFF);
    if (IsDoubleByte(c)) text += static_cast<char>(c >> 8);
}

// A character that continues an identifier or a number run.
bool IsWordChar(int32_t c) { return IsDoubleByte(c) || IsLetter(c) || IsDigit(c) || c == '_'; }

// Takes `c` into the token and reads the character after it.
int32_t TakeAndRead(SourceFile& file, Token& out, int32_t c) {
    AppendChar(out.text, c);
    file.column += SourceCharWidth(c);
    return ReadSourceChar(file.input);
}

void StartNewLine(PreprocessorState& state, SourceFile& file) {
    ++file.line;
    file.column = 0;
    state.atLineStart = 1;
}


// A character a comment may not hold: a control character other than tab, or a
// single high byte.
bool IsIllegalInComment(int32_t c) { return c != '\t' && IsIllegalSourceByte(c); }

// Skips the rest of a comment after its "//" or "/*". 0 after its end (the
// newline of a line comment, consumed, or "*/"), 1 at end of file (an open
// comment simply ends with the file), -2 on an error.
int32_t SkipComment(PreprocessorState& state, SourceFile& file, bool block) {
    bool afterStar = false;  // the '*' of the opening "/*" does not count
    for (;;) {
        int32_t c = ReadSourceChar(file.input);
        if (c == SourceReadError) return StoreReadFailure(state);
        if (c == SourceEndOfFile) return 1;
        if (c == SourceNewline) {
            StartNewLine(state, file);
            if (!block) return 0;
            afterStar = false;
            continue;
        }
        if (IsIllegalInComment(c)) return StoreIllegalCharacter(state, c);
        file.column += SourceCharWidth(c);
        if (block && c == '/' && afterStar) return 0;
        afterStar = c == '*';
    }
}

// Reads the character after one the token has taken; -1 is stored as error 236
// and returned as LexedError through `failed`.
int32_t ReadNext(PreprocessorState& state, bool& failed) {
    int32_t c = ReadSourceChar(CurrentSourceFile(state).input);
    if (c == SourceReadError) {
        StoreReadFailure(state);
        failed = true;
    }
    return c;
}

// Takes the next character into the token when it is `want`.
bool TakeIf(PreprocessorState& state, Token& out, int32_t want, bool& failed) {
    SourceFile& file = CurrentSourceFile(state);
    int32_t c = ReadNext(state, failed);
    if (failed) return false;
    if (c != want) {
        UnreadSourceChar(file.input, c);
        return false;
    }
    AppendChar(out.text, c);
    ++file.column;
    return true;
}

// An operator starting with `c` (already taken): the longest form the following
// characters allow.
int32_t LexOperator(PreprocessorState& state, Token& out, int32_t c) {
    bool failed = false;
    switch (c) {
    case '&': case '+': case '|':
        if (!TakeIf(state, out, c, failed) && !failed) TakeIf(state, out, '=', failed);
        break;
    case ':':
        TakeIf(state, out, ':', failed);
        break;
    case '-':
        if (TakeIf(state, out, '>', failed)) TakeIf(state, out, '*', failed);
        else if (!failed && !TakeIf(state, out, '-', failed) && !failed) TakeIf(state, out, '=', failed);
        break;
    case '<': case '>':
        if (TakeIf(state, out, c, failed)) TakeIf(state, out, '=', failed);
        else if (!failed) TakeIf(state, out, '=', failed);
        break;
    default:  // ! % * / = ^
        TakeIf(state, out, '=', failed);
        break;
    }
    return failed ? LexedError : LexedToken;
}

bool IsOperatorStart(int32_t c) {
    switch (c) {
    case '!': case '%': case '*': case '/': case '=': case '^': case '&':
    case '+': case '|': case ':': case '-': case '<': case '>':
        return true;
    default:
        return false;
    }
}

// Error 234 at the opening quote of a literal.
int32_t UnterminatedLiteral(PreprocessorState& state, const Token& out) {
    SetErrorAt(state.error, kUnterminatedLiteral, CurrentSourceFile(state).fileIndex,
               static_cast<uint32_t>(out.line), static_cast<uint32_t>(out.column));
    return LexedError;
}

// A character or string literal opened by `quote`, kept undecoded.
int32_t LexLiteral(PreprocessorState& state, Token& out, int32_t quote) {
    SourceFile& file = CurrentSourceFile(state);
    AppendChar(out.text, quote);
    ++file.column;
    for (;;) {
        int32_t c = ReadSourceChar(file.input);
        if (c == SourceReadError) return StoreReadFailure(state);
        if (c == SourceEndOfFile || c == SourceNewline) return UnterminatedLiteral(state, out);
        if (IsIllegalSourceByte(c)) return StoreIllegalCharacter(state, c);
        AppendChar(out.text, c);
        file.column += SourceCharWidth(c);
        if (c == quote) {
            state.atLineStart = 0;
            return LexedToken;
        }
        if (c != '\\') continue;
        int32_t e = ReadSourceChar(file.input);
        if (e == SourceReadError) return StoreReadFailure(state);
        if (e == SourceEndOfFile || e == SourceNewline) return UnterminatedLiteral(state, out);
        if (IsIllegalSourceByte(e)) return StoreIllegalCharacter(state, e);
        if (IsDoubleByte(e)) return StoreErrorAtCurrent(state, kEscapedDoubleByte);
        AppendChar(out.text, e);
        ++file.column;
    }
}

// A number run whose next character is `c`. A token that began with '.' (its
// text already holds the '.') allows no further '.' and has no "0x" form.
int32_t LexNumber(PreprocessorState& state, Token& out, int32_t c, bool startedWithDot) {
    SourceFile& file = CurrentSourceFile(state);
    bool dotAllowed = !startedWithDot;
    bool signAllowed = true;
    if (c == '0' && !startedWithDot) {
        int32_t n = ReadSourceChar(file.input);
        if (n == SourceReadError) return StoreReadFailure(state);
        if (n == 'x' || n == 'X') {
            out.text += '0';
            ++file.column;
            c = n;
            dotAllowed = false;
            signAllowed = false;
        } else {
            UnreadSourceChar(file.input, n);
        }
    }
    for (;;) {
        int32_t last = c;  // the character just taken (a GBK pair is never 'e')
        c = TakeAndRead(file, out, c);
        if (c == SourceReadError) return StoreReadFailure(state);
        if (IsWordChar(c)) continue;
        if (c == '.' && dotAllowed) {
            dotAllowed = false;
            continue;
        }
        if ((c == '+' || c == '-') && signAllowed && (last == 'e' || last == 'E')) {
            signAllowed = false;
            continue;
        }
        break;
    }
    UnreadSourceChar(file.input, c);
    state.atLineStart = 0;
    return LexedToken;
}

// A token starting with '.' (already read): ".", ".*", "..." or a number.
int32_t LexDot(PreprocessorState& state, Token& out) {
    SourceFile& file = CurrentSourceFile(state);
    long afterFirstDot = file.input.Tell();
    out.text = ".";
    ++file.column;
    int32_t d = ReadSourceChar(file.input);
    if (d == SourceReadError) return StoreReadFailure(state);
    if (IsDigit(d)) return LexNumber(state, out, d, true);
    if (d == '*') {
        out.text += '*';
        ++file.column;
    } else if (d == '.') {
        int32_t e = ReadSourceChar(file.input);
        if (e == SourceReadError) return StoreReadFailure(state);
        if (e == '.') {
            out.text += "..";
            file.column += 2;
        } else {
            // Back to just after the first '.': correct whatever width e had.
            file.input.Seek(afterFirstDot);
        }
    } else {
        UnreadSourceChar(file.input, d);
    }
    state.atLineStart = 0;
    return LexedToken;
}

// The text of a predefined name, or false when `name` is none of them.
bool PredefinedNameText(const PreprocessorState& state, const Token& token, std::string& text) {
    PredefinedName name = PredefinedNameOf(token.text);
    if (name == PredefinedNone) return false;
    if (name == PredefinedFile) {
        text = "\"";
        if (token.file >= 1 && static_cast<size_t>(token.file) <= state.fileNames.size()) {
            for (unsigned char b : state.fileNames[static_cast<size_t>(token.file) - 1]) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%X", b);
                text += buf;
            }
        }
        text += '"';
    } else if (name == PredefinedLine) {
        text = std::to_string(token.line);
    } else if (name == PredefinedDate) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "\"%.4d-%.2d-%.2d\"", CompileStartTime.tm_year + 1900,
                      CompileStartTime.tm_mon + 1, CompileStartTime.tm_mday);
        text = buf;
    } else if (name == PredefinedTime) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "\"%.2d:%.2d:%.2d\"", CompileStartTime.tm_hour,
                      CompileStartTime.tm_min, CompileStartTime.tm_sec);
        text = buf;
    } else {
        text = "199711L";  // __cplusplus
    }
    return true;
}

// An identifier starting with `c`, then the predefined names and the macro table.
int32_t LexIdentifier(PreprocessorState& state, Token& out, int32_t c) {
    SourceFile& file = CurrentSourceFile(state);
    for (;;) {
        c = TakeAndRead(file, out, c);
        if (c == SourceReadError) return StoreReadFailure(state);
        if (!IsWordChar(c)) break;
    }
    UnreadSourceChar(file.input, c);
    state.atLineStart = 0;
    if (!state.expandMacros) return LexedToken;
    std::string value;
    if (PredefinedNameText(state, out, value)) {
        out.text = value;
        return LexedToken;
    }
    MacroMap::iterator entry = MacroTable.find(out.text);
    if (entry == MacroTable.end() || &entry->second == state.macroBeingDefined) return LexedToken;
    state.pendingMacro = &*entry;
    return LexedMacroName;
}

// A '#': a directive at the start of a line, else "#" or "##".
int32_t LexHash(PreprocessorState& state, Token& out) {
    ++CurrentSourceFile(state).column;
    if (state.atLineStart) {
        state.atLineStart = 0;
        return LexedDirective;
    }
    out.text = "#";
    bool failed = false;
    TakeIf(state, out, '#', failed);
    return failed ? LexedError : LexedToken;
}

// A backslash outside a literal: a line continuation, or error 237.
int32_t LexBackslash(PreprocessorState& state) {
    bool wasInLine = !state.atLineStart;
    ++CurrentSourceFile(state).column;
    int32_t r = CheckLineEnd(state);
    if (r == LexedError) return LexedError;
    if (r == 1) return StoreErrorAtCurrent(state, kTextAfterBackslash);
    if (r == 0 && wasInLine) {
        state.continuedLine = 1;
        state.atLineStart = 0;
    }
    return LexedContinuation;
}

}  // namespace

int32_t StoreReadFailure(PreprocessorState& state) {
    SetErrorAt(state.error, kSourceRead, -1, 0, 0);
    int32_t index = CurrentSourceFile(state).fileIndex;
    if (index >= 1 && static_cast<size_t>(index) <= state.fileNames.size())
        state.error.firstText = state.fileNames[static_cast<size_t>(index) - 1];
    return LexedError;
}

int32_t StoreErrorAtCurrent(PreprocessorState& state, uint32_t code) {
    const SourceFile& file = CurrentSourceFile(state);
    SetErrorAt(state.error, code, file.fileIndex, static_cast<uint32_t>(file.line),
               static_cast<uint32_t>(file.column));
    return LexedError;
}

int32_t StoreIllegalCharacter(PreprocessorState& state, int32_t c) {
    StoreErrorAtCurrent(state, kIllegalCharacter);
    state.error.number = static_cast<uint32_t>(c);
    return LexedError;
}

bool IsIllegalSourceByte(int32_t c) { return c >= 0 && (c < 32 || (c >= 127 && c <= 255)); }

bool IsPredefinedMacroName(const std::string& name) {
    return PredefinedNameOf(name) != PredefinedNone;
}

PredefinedName PredefinedNameOf(const std::string& name) {
    // Each name is "__" and a distinct third byte, 8 bytes long or "__cplusplus".
    if (name.size() != 8 && name.size() != 11) return PredefinedNone;
    if (name[0] != '_' || name[1] != '_') return PredefinedNone;
    PredefinedName candidate;
    const char* text;
    switch (name[2]) {
    case 'F': candidate = PredefinedFile; text = "__FILE__"; break;
    case 'L': candidate = PredefinedLine; text = "__LINE__"; break;
    case 'D': candidate = PredefinedDate; text = "__DATE__"; break;
    case 'T': candidate = PredefinedTime; text = "__TIME__"; break;
    case 'c': candidate = PredefinedCplusplus; text = "__cplusplus"; break;
    default: return PredefinedNone;
    }
    return name == text ? candidate : PredefinedNone;
}

int32_t SkipBlanksAndComments(PreprocessorState& state) {
    SourceFile& file = CurrentSourceFile(state);
    for (;;) {
        int32_t c = ReadSourceChar(file.input);
        if (c == SourceReadError) return StoreReadFailure(state);
        if (c == SourceEndOfFile) return 1;
        if (c == SourceNewline) {
            StartNewLine(state, file);
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++file.column;
            continue;
        }
        if (c != '/') {
            UnreadSourceChar(file.input, c);
            return 0;
        }
        long afterSlash = file.input.Tell();
        int32_t d = ReadSourceChar(file.input);
        if (d == SourceReadError) return StoreReadFailure(state);
        if (d == SourceEndOfFile) {
            UnreadSourceChar(file.input, '/');
            return 0;
        }
        if (d != '/' && d != '*') {
            file.input.Seek(afterSlash - 1);
            return 0;
        }
        file.column += 2;
        int32_t r = SkipComment(state, file, d == '*');
        if (r != 0) return r;
    }
}

int32_t CheckLineEnd(PreprocessorState& state) {
    int32_t line = CurrentSourceFile(state).line;
    int32_t r = SkipBlanksAndComments(state);
    if (r == LexedError) return LexedError;
    if (r == 1) return 0;
    int32_t now = CurrentSourceFile(state).line;
    if (now == line) return 1;
    return now == line + 1 ? 0 : 2;
}

namespace {

// LexToken without the classification.
int32_t LexTokenText(PreprocessorState& state, Token& out) {
    out.text.clear();
    out.continued = state.continuedLine;
    state.continuedLine = 0;
    if (SkipBlanksAndComments(state) == LexedError) return LexedError;

    SourceFile& file = CurrentSourceFile(state);
    int32_t c = ReadSourceChar(file.input);
    if (c == SourceReadError) return StoreReadFailure(state);
    if (c == SourceEndOfFile) return LexedEndOfFile;
    if (IsIllegalSourceByte(c)) return StoreIllegalCharacter(state, c);
    out.file = file.fileIndex;
    out.line = file.line;
    out.column = file.column;

    if (c == '\'' || c == '"') return LexLiteral(state, out, c);
    if (IsDoubleByte(c) || IsLetter(c) || c == '_') return LexIdentifier(state, out, c);
    if (IsDigit(c)) return LexNumber(state, out, c, false);
    if (c == '.') return LexDot(state, out);
    if (c == '#') return LexHash(state, out);
    if (c == '\\') return LexBackslash(state);

    AppendChar(out.text, c);
    ++file.column;
    int32_t r = IsOperatorStart(c) ? LexOperator(state, out, c) : LexedToken;
    if (r == LexedToken) state.atLineStart = 0;
    return r;
}

}  // namespace

int32_t LexToken(PreprocessorState& state, Token& out) {
    int32_t r = LexTokenText(state, out);
    out.kind = r == LexedToken ? ClassifyTokenText(out.text) : TokenUnset;
    return r;
}
