// The token classifier: reserved words and punctuators found through one hash
// table built from the word and punctuator lists below.
#include "core/token_kinds.h"

#include <cstring>

#include "core/definition_markers.h"

const char* const ReservedWords[] = {
    "_asm", "_cdecl", "_stdcall", "auto", "bool", "break", "case", "catch", "char", "class",
    "const", "const_cast", "continue", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "operator", "private", "protected",
    "public", "register", "reinterpret_cast", "return", "short", "signed", "sizeof", "static",
    "static_cast", "struct", "switch", "template", "this", "throw", "true", "try", "typedef",
    "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while",
    "",
};

namespace {

// The punctuator texts, in the order of the Punct kinds.
const char* const PunctuatorTexts[] = {
    "(",  ")",  "[",  "]",  "{",  "}",  ";",  ",",  "?",   "~",  ":",  "::", ".",
    ".*", "...", "->", "->*", "+", "++", "+=", "-",  "--",  "-=", "*",  "*=", "/",
    "/=", "%",  "%=", "^",  "^=", "&",  "&&", "&=", "|",   "||", "|=", "!",  "!=",
    "=",  "==", "<",  "<=", "<<", "<<=", ">", ">=", ">>",  ">>=", "#", "##",
};

constexpr size_t KeywordCount = KwWhile - KwAsm + 1;
static_assert(sizeof ReservedWords / sizeof ReservedWords[0] == KeywordCount + 1,
              "one word per keyword kind, then the empty end");
constexpr size_t PunctuatorCount = PunctHashHash - PunctOpenParen + 1;
static_assert(sizeof PunctuatorTexts / sizeof PunctuatorTexts[0] == PunctuatorCount,
              "one text per punctuator kind");

// Longest reserved word ("reinterpret_cast"); longer names skip the table.
constexpr size_t MaxTableTextLength = 16;
constexpr uint32_t SlotCount = 512;  // a power of two, well above the 114 entries

uint32_t HashText(const char* text, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(text[i]);
        h *= 16777619u;
    }
    return h;
}

// Open addressing over the kinds: a slot holds the kind whose text hashes
// there (or the next free slot after it), TokenUnset when empty.
struct KindTable {
    TokenKind slots[SlotCount] = {};
    uint8_t lengths[SlotCount] = {};  // the length of each slot's text

    KindTable() {
        for (size_t i = 0; i < KeywordCount; ++i)
            Insert(ReservedWords[i], static_cast<TokenKind>(KwAsm + i));
        for (size_t i = 0; i < PunctuatorCount; ++i)
            Insert(PunctuatorTexts[i], static_cast<TokenKind>(PunctOpenParen + i));
    }
    void Insert(const char* text, TokenKind kind) {
        size_t length = std::strlen(text);
        uint32_t slot = HashText(text, length) & (SlotCount - 1);
        while (slots[slot] != TokenUnset) slot = (slot + 1) & (SlotCount - 1);
        slots[slot] = kind;
        lengths[slot] = static_cast<uint8_t>(length);
    }
    // The kind whose text is exactly `text`, or TokenUnset.
    TokenKind Find(const char* text, size_t length) const {
        uint32_t slot = HashText(text, length) & (SlotCount - 1);
        for (;;) {
            TokenKind kind = slots[slot];
            if (kind == TokenUnset) return TokenUnset;
            if (lengths[slot] == length && std::memcmp(TokenKindText(kind), text, length) == 0)
                return kind;
            slot = (slot + 1) & (SlotCount - 1);
        }
    }
};

const KindTable& Table() {
    static const KindTable table;
    return table;
}

TokenKind Lookup(const char* text, size_t length, TokenKind otherwise) {
    if (length > MaxTableTextLength) return otherwise;
    TokenKind kind = Table().Find(text, length);
    return kind == TokenUnset ? otherwise : kind;
}

bool IsDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }

bool StartsWith(const char* text, size_t length, const char* prefix) {
    size_t n = std::strlen(prefix);
    return length >= n && std::memcmp(text, prefix, n) == 0;
}

}  // namespace

TokenKind ClassifyTokenText(const char* text, size_t length) {
    if (length == 0) return TokenOther;
    unsigned char first = static_cast<unsigned char>(text[0]);
    // Every reserved word starts with a lower-case letter or '_'.
    if ((first >= 'a' && first <= 'z') || first == '_')
        return Lookup(text, length, TokenIdentifier);
    if ((first >= 'A' && first <= 'Z') || first == '$' || first >= 0x80) return TokenIdentifier;
    if (IsDigitByte(first)) return TokenNumber;
    if (first == '.' && length > 1 && IsDigitByte(static_cast<unsigned char>(text[1])))
        return TokenNumber;
    if (first == '\'') return TokenCharLiteral;
    if (first == '"') return TokenStringLiteral;
    if (first == '`') {
        bool marker = StartsWith(text, length, ClassMarkerPrefix) ||
                      StartsWith(text, length, EnumMarkerPrefix);
        return marker ? TokenDefinitionMarker : TokenOther;
    }
    return Lookup(text, length, TokenOther);
}

const char* TokenKindText(TokenKind kind) {
    if (IsKeywordKind(kind)) return ReservedWords[kind - KwAsm];
    if (kind >= PunctOpenParen && kind <= PunctHashHash)
        return PunctuatorTexts[kind - PunctOpenParen];
    return "";
}
