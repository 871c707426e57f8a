/*
 * Sorts a C number literal by its prefix, float marker and suffix letters, and rewrites it in
 * assembler notation. ClassifyNumberLiteral drives the work: ScanSuffixes reads the trailing
 * letters, IntegerKind turns them into a kind, and the hex, octal, floating and decimal branches
 * are then tried in that order. ConvertCNumberToAsmNumber wraps the same path for callers that
 * want a raw buffer, and FundamentalKindOfLiteral maps the resulting kind to a type code. No state
 * is kept between calls.
 */
#include "parser/expressions/number_literals.h"

#include <cstring>

#include "core/diagnostic_codes.h"
#include "core/type_desc.h"

namespace {

bool IsHexLiteral(const char* t, size_t n) {
    return n >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
}

struct Suffixes {
    size_t start = 0;  // index of the first suffix letter (the text's length when none)
    bool isUnsigned = false, isLong = false, isFloat = false;
    bool malformed = false;
};

// Scans suffix letters from the last character leftwards, never past `lowest`.
Suffixes ScanSuffixes(const char* t, size_t n, size_t lowest, bool hex) {
    Suffixes s;
    size_t i = n;
    while (i > lowest) {
        char c = t[i - 1];
        bool* flag = nullptr;
        if (c == 'u' || c == 'U') flag = &s.isUnsigned;
        else if (c == 'l' || c == 'L') flag = &s.isLong;
        else if (!hex && (c == 'f' || c == 'F')) flag = &s.isFloat;
        else break;
        // Each letter group may occur once: "1ul" passes, while "1uu" and "1ll" come out
        // malformed.
        if (*flag) s.malformed = true;
        *flag = true;
        --i;
    }
    if (s.isFloat && (s.isUnsigned || s.isLong)) s.malformed = true;
    s.start = i;
    return s;
}

uint32_t IntegerKind(const Suffixes& s) {
    if (s.isUnsigned) return s.isLong ? LiteralUnsignedLong : LiteralUnsigned;
    return s.isLong ? LiteralLong : LiteralInt;
}

// The end of the text with trailing "l", "L", "u", "U" removed.
size_t WithoutIntegerSuffixes(const char* t, size_t n, size_t lowest) {
    while (n > lowest && std::strchr("lLuU", t[n - 1])) --n;
    return n;
}

uint32_t Invalid(const char* text, ErrorRecord& error) {
    error.code = kInvalidNumber;
    error.firstText = text;
    error.secondText.clear();
    return LiteralInvalid;
}

}  // namespace

bool HasFloatMarker(const char* text) { return std::strpbrk(text, ".eE") != nullptr; }

uint32_t ClassifyNumberLiteral(const char* text, std::string& out, ErrorRecord& error) {
    out.clear();
    size_t n = std::strlen(text);
    bool hex = IsHexLiteral(text, n);
    Suffixes s = ScanSuffixes(text, n, hex ? 2 : 0, hex);
    if (s.malformed) return Invalid(text, error);
    uint32_t integerKind = IntegerKind(s);

    // Hex is settled before HasFloatMarker is asked, because the digit E in "0x1E" would count as
    // an exponent. "0x1Ful" gives "1Fh" and LiteralUnsignedLong.
    if (hex) {
        size_t end = WithoutIntegerSuffixes(text, n, 2);
        if (end == 2) return Invalid(text, error);  // "0x" without digits
        out.assign(text + 2, end - 2);
        out += 'h';
        return integerKind;
    }
    if (s.start == 0) return Invalid(text, error);  // suffix letters only, or empty
    if (std::strcmp(text, "0") == 0) {
        out = "0";
        return LiteralInt;
    }
    bool floating = HasFloatMarker(text);
    // The float test keeps "0.5" and "0e1" out of the octal branch. "017u" loses its leading 0 and
    // its suffix and becomes "17o"; "0UL" has nothing left after the 0 and becomes plain "0".
    if (text[0] == '0' && !floating) {
        size_t end = WithoutIntegerSuffixes(text, n, 1);
        if (end == 1) {
            out = "0";
            return integerKind;
        }
        out.assign(text + 1, end - 1);
        out += 'o';
        return integerKind;
    }
    if (floating) {
        size_t end = n;
        if (text[end - 1] == 'f' || text[end - 1] == 'F') --end;
        out.assign(text, end);
        return s.isFloat ? LiteralFloat : LiteralDouble;
    }
    size_t end = WithoutIntegerSuffixes(text, n, 0);
    out.assign(text, end);
    out += 'd';
    return integerKind;
}

uint32_t FundamentalKindOfLiteral(uint32_t literalKind) {
    // Indexed by NumberLiteralKind, so the order must follow that enum. Entry 0 belongs to
    // LiteralInvalid, and kinds past LiteralDouble give 0 as well.
    static const uint32_t Kinds[] = {0, KindInt, KindUnsignedInt, KindLong, KindUnsignedLong,
                                     KindFloat, KindDouble};
    static_assert(sizeof Kinds / sizeof Kinds[0] == LiteralDouble + 1, "one kind per literal kind");
    return literalKind <= LiteralDouble ? Kinds[literalKind] : 0;
}

bool ConvertCNumberToAsmNumber(const char* literal, char** text) {
    if (!text) return false;
    *text = nullptr;
    if (!literal) return false;
    // The diagnostic is dropped here; the caller learns just true or false.
    ErrorRecord scratch;
    std::string notation;
    if (ClassifyNumberLiteral(literal, notation, scratch) == LiteralInvalid) return false;
    *text = new char[notation.size() + 1];
    // The extra byte carries the terminating NUL. The caller owns the buffer and releases it with
    // delete[].
    std::memcpy(*text, notation.c_str(), notation.size() + 1);
    return true;
}
