/*
 * Splits one assembler line into number, name, quoted and punctuation tokens, closed by an end
 * token, and offers the comparisons used to test them. SplitAsmLine picks a reader by the first
 * byte, and the reader moves the shared LineCursor past the token. Tokens point into the caller's
 * line, so the line must outlive them. Only an unclosed quote makes the split fail.
 */
#include "host/asm_line_lexer.h"

#include <cstring>

namespace {

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameByte(unsigned char c) {
    // Any byte from 0x80 up counts, so names may hold GBK characters, and a stray lead byte does
    // not end a name.
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '@' || c == '?' || c >= 0x80;
}

// The bounded view of the line being split.
struct LineCursor {
    const char* line;
    size_t length;
    size_t at = 0;
    bool AtEnd() const { return at >= length; }
    unsigned char Peek(size_t ahead = 0) const {
        // Reading past the end gives 0, which is no digit, letter, name byte or GBK trail, so
        // lookahead needs no bounds checks of its own.
        return at + ahead < length ? static_cast<unsigned char>(line[at + ahead]) : 0;
    }
};

// name := name-byte { name-byte }, a GBK pair kept together.
void ReadName(LineCursor& c) {
    while (!c.AtEnd() && IsNameByte(c.Peek())) {
        // A GBK trail byte may equal an ASCII sign such as '[' (0x5B); taking both bytes together
        // keeps it from ending the name.
        bool pair = IsGbkLead(c.Peek()) && IsGbkTrail(c.Peek(1));
        c.at += pair ? 2 : 1;
    }
}

// number := digit { letter | digit | '.' | exponent sign after 'e' in a decimal }
void ReadNumber(LineCursor& c) {
    bool hex = c.Peek() == '0' && (c.Peek(1) == 'x' || c.Peek(1) == 'X');
    while (!c.AtEnd()) {
        unsigned char b = c.Peek();
        // `1e+5` is one token, but in `0x1e+5` the e is a hex digit, so it splits into 0x1e, + and
        // 5. Reading the byte before the cursor is valid because the first byte is a digit and
        // never gets this far.
        if ((b == '+' || b == '-') && !hex && (c.line[c.at - 1] == 'e' || c.line[c.at - 1] == 'E') &&
            IsDigit(c.Peek(1))) {
            ++c.at;
            continue;
        }
        if (!IsLetter(b) && !IsDigit(b) && b != '.' && b != '_') break;
        ++c.at;
    }
}

// The byte an escape after a backslash stands for; moves past it.
char ReadEscape(LineCursor& c) {
    unsigned char b = c.Peek();
    ++c.at;
    switch (b) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '0': return '\0';
    case 'x': {
        int value = 0;
        // At most two hex digits are read: \x41 gives 4 * 16 + 1 = 65, 'A'. The test for a nonzero
        // Peek is needed because strchr also finds the terminating NUL, which would match at the
        // end of the line.
        for (int i = 0; i < 2 && c.Peek() && std::strchr("0123456789abcdefABCDEF", c.Peek()); ++i) {
            unsigned char d = c.Peek();
            value = value * 16 + (IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
            ++c.at;
        }
        return static_cast<char>(value);
    }
    default: return static_cast<char>(b);
    }
}

// quoted := quote { byte | '\' escape | GBK pair } quote
bool ReadQuoted(LineCursor& c, AsmToken& token) {
    // The decoded bytes go to token.text, while start and length keep covering the raw source with
    // its quotes.
    char quote = c.line[c.at++];
    while (!c.AtEnd()) {
        unsigned char b = c.Peek();
        if (b == static_cast<unsigned char>(quote)) {
            ++c.at;
            return true;
        }
        // A backslash that is the line's last byte has nothing to escape; it is kept as a plain
        // byte and the quote is then reported unclosed.
        if (b == '\\' && c.at + 1 < c.length) {
            ++c.at;
            // Checking GBK pairs after this branch still protects a trail byte of 0x5C: the pair
            // is consumed whole, so it is never seen as a backslash.
            token.text += ReadEscape(c);
        } else if (IsGbkLead(b) && IsGbkTrail(c.Peek(1))) {
            token.text.append(c.line + c.at, 2);
            c.at += 2;
        } else {
            token.text += static_cast<char>(b);
            ++c.at;
        }
    }
    return false;
}

}  // namespace

bool SplitAsmLine(const char* line, size_t length, std::vector<AsmToken>& tokens, AsmToken& bad) {
    LineCursor c{line, length};
    while (!c.AtEnd()) {
        unsigned char b = c.Peek();
        if (b == ' ' || b == '\t' || b == '\r' || b == '\n') {
            ++c.at;
            continue;
        }
        // Starts a comment running to the end of the line. A semicolon inside quotes never gets
        // here, as ReadQuoted consumes it.
        if (b == ';') break;
        AsmToken token;
        token.start = line + c.at;
        // Must come before the name test, which accepts digits too.
        if (IsDigit(b)) {
            token.kind = AsmTokenKind::Number;
            ReadNumber(c);
        } else if (IsNameByte(b)) {
            token.kind = AsmTokenKind::Name;
            ReadName(c);
        } else if (b == '\'' || b == '"') {
            token.kind = AsmTokenKind::Quoted;
            if (!ReadQuoted(c, token)) {
                token.length = static_cast<size_t>(line + c.at - token.start);
                // The bad token spans from the opening quote to the end of the line; tokens read
                // earlier stay in the vector.
                bad = token;
                return false;
            }
        } else {
            token.kind = AsmTokenKind::Punct;
            ++c.at;
        }
        token.length = static_cast<size_t>(line + c.at - token.start);
        tokens.push_back(std::move(token));
    }
    AsmToken end;
    // Points at the comment or the line's end, so an error can measure source text up to it.
    end.start = line + c.at;
    tokens.push_back(end);
    return true;
}

bool IsPunct(const AsmToken& token, char c) {
    return token.kind == AsmTokenKind::Punct && token.start[0] == c;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWordIgnoringCase(const char* word, const char* text, size_t length) {
    // The text is not NUL-terminated, so its length bounds the loop. "db" against "dbx" fails at
    // the word's NUL, and against "d" at the final check.
    for (size_t i = 0; i < length; ++i)
        if (word[i] == '\0' || LowerAscii(word[i]) != LowerAscii(text[i])) return false;
    return word[length] == '\0';
}

bool IsWord(const AsmToken& token, const char* word) {
    return token.kind == AsmTokenKind::Name && SameWordIgnoringCase(word, token.start, token.length);
}
