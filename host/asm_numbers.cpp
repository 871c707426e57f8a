/*
 * Rewrites a number literal into the notation the host's number callback takes, then copies four
 * bytes of its answer. Integers go through AssemblerNotation, which checks the digits against the
 * base, so a misspelt literal fails before the callback is asked. Floats pass nearly unchanged.
 * LooksFloating lets a caller choose between the two readers first.
 */
#include "host/asm_numbers.h"

#include <cstdio>
#include <cstring>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The allowed list must hold lower-case letters, as each digit is lowered before the search. Empty
// digits fail, so a suffix with nothing before it is no number.
bool AllOf(const std::string& digits, const char* allowed) {
    if (digits.empty()) return false;
    for (char c : digits)
        if (!std::strchr(allowed, Lower(c))) return false;
    return true;
}

// C notation: without its U and L suffixes.
std::string WithoutIntegerSuffix(const std::string& literal) {
    size_t end = literal.size();
    while (end > 0 && std::strchr("ul", Lower(literal[end - 1]))) --end;
    return literal.substr(0, end);
}

// Binary digits, which the number callback does not read, as hexadecimal.
bool BinaryAsHex(const std::string& digits, std::string& out) {
    // More than 32 digits would push the top bits out of value. For 101b the value is 5 and the
    // text 05h.
    if (!AllOf(digits, "01") || digits.size() > 32) return false;
    uint32_t value = 0;
    for (char c : digits) value = value * 2 + static_cast<uint32_t>(c - '0');
    char text[16];
    std::snprintf(text, sizeof text, "0%Xh", static_cast<unsigned>(value));
    out = text;
    return true;
}

// The literal in the callback's assembler notation ("1fh", "17o", "31d", "0"),
// or empty when it is neither C nor assembler notation.
std::string AssemblerNotation(const std::string& literal) {
    const char* hexDigits = "0123456789abcdef";
    // Comes before the suffix tests, because 0x1b and 0x1d end in letters that would otherwise be
    // taken for base marks.
    if (literal.size() > 2 && literal[0] == '0' && Lower(literal[1]) == 'x') {
        std::string digits = WithoutIntegerSuffix(literal.substr(2));
        return AllOf(digits, hexDigits) ? digits + "h" : std::string();
    }
    char suffix = Lower(literal.back());
    std::string digits = literal.substr(0, literal.size() - 1);
    if (suffix == 'h') return AllOf(digits, hexDigits) ? digits + "h" : std::string();
    if (suffix == 'o' || suffix == 'q') return AllOf(digits, "01234567") ? digits + "o" : std::string();
    std::string out;
    if (suffix == 'b' && BinaryAsHex(digits, out)) return out;
    if (suffix == 'y' && BinaryAsHex(digits, out)) return out;
    if (suffix == 'd' && AllOf(digits, "0123456789")) return digits + "d";
    std::string plain = WithoutIntegerSuffix(literal);
    if (plain == "0") return "0";
    // C octal: 017 becomes 17o, while 08 fails on its digit.
    if (plain.size() > 1 && plain[0] == '0') return AllOf(plain, "01234567") ? plain.substr(1) + "o" : std::string();
    return AllOf(plain, "0123456789") ? plain + "d" : std::string();
}

}  // namespace

bool LooksFloating(const std::string& literal) {
    if (literal.size() > 1 && literal[0] == '0' && Lower(literal[1]) == 'x') return false;
    if (literal.find('.') != std::string::npos) return true;
    char suffix = Lower(literal.back());
    // An e is a hexadecimal digit in 1Eh but an exponent in 1e5.
    return suffix != 'h' && literal.find_first_of("eE") != std::string::npos;
}

bool ReadAsmInteger(const std::string& literal, NumberValueCallbackFn numberValue, uint32_t& out) {
    if (literal.empty() || !numberValue) return false;
    std::string text = AssemblerNotation(literal);
    if (text.empty()) return false;
    unsigned char value[8] = {};
    // On failure out is left as it was.
    if (!HostSaidTrue(numberValue(text.c_str(), value, 2))) return false;
    std::memcpy(&out, value, 4);
    return true;
}

bool ReadAsmFloat(const std::string& literal, NumberValueCallbackFn numberValue, uint32_t& out) {
    if (literal.empty() || !numberValue) return false;
    std::string text = literal;
    // The callback gets 1.5f as 1.5.
    if (std::strchr("fF", text.back())) text.pop_back();
    unsigned char value[8] = {};
    if (!HostSaidTrue(numberValue(text.c_str(), value, 5))) return false;
    std::memcpy(&out, value, 4);
    return true;
}
