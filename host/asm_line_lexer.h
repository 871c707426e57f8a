// Splits one inline-assembler line into tokens, reading no byte past the
// line's given length.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum class AsmTokenKind {
    End,     // after the last token
    Name,    // letters, digits, '_', '$', '@', '?' and GBK characters, not begun by a digit
    Number,  // begun by a digit: "12", "0x1F", "0FFh", "1.5e-3"
    Quoted,  // '...' or "...": text holds the bytes between the quotes, escapes resolved
    Punct,   // one character: , [ ] + - * : . ( )  and any other single byte
};

struct AsmToken {
    AsmTokenKind kind = AsmTokenKind::End;
    const char* start = nullptr;  // the token in the line
    size_t length = 0;
    std::string text;             // Quoted: the bytes it stands for
};

// Tokens of the line up to its length or the first ';' (a comment), then one
// End token. False when a quote is not closed: `bad` is the open quote.
bool SplitAsmLine(const char* line, size_t length, std::vector<AsmToken>& tokens, AsmToken& bad);

// True when `length` bytes of text equal the NUL-terminated `word`, ASCII
// letters compared without regard to case.
bool SameWordIgnoringCase(const char* word, const char* text, size_t length);
// True when the token is the punctuation character `c`.
bool IsPunct(const AsmToken& token, char c);
// True when the token is a name equal to `word` in any case of ASCII letters.
bool IsWord(const AsmToken& token, const char* word);
