// The debugger's own lexer for the host's expression text: identifiers,
// numbers, quoted texts and punctuators, GBK double-byte characters kept
// together. Every read stops at the text's terminating NUL.
#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostic_codes.h"
#include "debugger/debugger_services.h"

namespace {

using Byte = unsigned char;

bool IsLeadByte(Byte c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrailByte(Byte c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
// A double-byte character starts at p (p[1] is read only after a lead byte,
// and a NUL there is no trail byte).
bool IsDoubleByte(const char* p) {
    return IsLeadByte(static_cast<Byte>(p[0])) && IsTrailByte(static_cast<Byte>(p[1]));
}
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A control byte, or a single byte 0x7F to 0xFF that starts no double-byte character.
bool IsIllegalByte(const char* p) {
    Byte c = static_cast<Byte>(*p);
    return (c < 0x20 && c != 0) || (c >= 0x7F && !IsDoubleByte(p));
}

const char* Illegal(ErrorRecord& error, const char* at) {
    SetErrorAt(error, kIllegalCharacter, -1, 0, 0);
    error.number = static_cast<Byte>(*at);
    return nullptr;
}

const char* Fail(ErrorRecord& error, uint32_t code) {
    SetErrorAt(error, code, -1, 0, 0);
    return nullptr;
}

// Appends the character at p (one or two bytes) and returns the position after it.
const char* TakeCharacter(std::string& out, const char* p) {
    size_t n = IsDoubleByte(p) ? 2 : 1;
    out.append(p, n);
    return p + n;
}

// quote ... quote, a backslash taking the next character with it.
const char* ScanQuoted(ErrorRecord& error, std::string& out, const char* p) {
    char quote = *p;
    out += *p++;
    for (;;) {
        if (*p == 0) return Fail(error, kUnterminatedLiteral);
        if (*p == quote) {
            out += *p;
            return p + 1;
        }
        if (IsIllegalByte(p)) return Illegal(error, p);
        if (*p == '\\') {
            out += *p++;
            if (*p == 0) return Fail(error, kUnterminatedLiteral);
            if (IsDoubleByte(p)) return Fail(error, kEscapedDoubleByte);
            if (IsIllegalByte(p)) return Illegal(error, p);
            out += *p++;
            continue;
        }
        p = TakeCharacter(out, p);
    }
}

bool IsNameCharacter(const char* p) { return IsLetter(*p) || IsDigit(*p) || IsDoubleByte(p); }

// letters, digits, "_" and double-byte characters.
const char* ScanIdentifier(std::string& out, const char* p) {
    while (IsNameCharacter(p)) p = TakeCharacter(out, p);
    return p;
}

// digits, letters and the like; one "." in a decimal number, a sign after its exponent.
const char* ScanNumber(std::string& out, const char* p) {
    bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    bool dot = p[0] == '.';
    bool sign = false;
    if (hex) {
        out.append(p, 2);
        p += 2;
    } else if (dot) {
        out += *p++;
    }
    for (;;) {
        if (IsNameCharacter(p)) {
            p = TakeCharacter(out, p);
        } else if (*p == '.' && !dot && !hex) {
            dot = true;
            out += *p++;
        } else if ((*p == '+' || *p == '-') && !hex && !sign && !out.empty() &&
                   (out.back() == 'e' || out.back() == 'E')) {
            sign = true;
            out += *p++;
        } else {
            return p;
        }
    }
}

// The punctuators of two and three characters, longest first.
const char* const LongPunctuators[] = {
    "->*", "<<=", ">>=", "##", "!=", "%=", "*=", "/=", "==", "^=", "&&", "&=", "++", "+=",
    "||",  "|=",  "::",  "--", "-=", "->", "<<", "<=", ">>", ">=", ".*", "...",
};

// Whether the text at p begins with `s`; reads stop at the first difference,
// so never past the NUL.
bool TextBeginsWith(const char* p, const char* s) {
    for (; *s; ++p, ++s)
        if (*p != *s) return false;
    return true;
}

const char* ScanPunctuator(std::string& out, const char* p) {
    size_t best = 1;
    for (const char* punctuator : LongPunctuators) {
        size_t n = std::strlen(punctuator);
        if (n > best && TextBeginsWith(p, punctuator)) best = n;
    }
    out.append(p, best);
    return p + best;
}

}  // namespace

const char* ScanExpressionToken(ErrorRecord& error, Token& token, const char* text) {
    std::string out;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0) {
        SetTokenText(token, out);
        return p;
    }
    if (IsIllegalByte(p)) return Illegal(error, p);
    if (*p == '\'' || *p == '"') p = ScanQuoted(error, out, p);
    else if (IsLetter(*p) || IsDoubleByte(p)) p = ScanIdentifier(out, p);
    else if (IsDigit(*p) || (*p == '.' && IsDigit(p[1]))) p = ScanNumber(out, p);
    else p = ScanPunctuator(out, p);
    if (!p) return nullptr;
    SetTokenText(token, out);
    return p;
}

bool TokenizeExpressionText(std::vector<Token>& tokens, ErrorRecord& error, const char* text) {
    tokens.clear();
    const char* p = text ? text : "";
    for (;;) {
        Token token;
        p = ScanExpressionToken(error, token, p);
        if (!p) return false;
        if (token.text.empty()) return true;
        tokens.push_back(std::move(token));
    }
}
