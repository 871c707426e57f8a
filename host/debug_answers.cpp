/*
 * Asks the library about expressions, functions and type names, and turns the answers into text.
 * EvaluateDebugExpression and the name queries copy each array the library allocates and release
 * it at once, so callers hold only their own strings and vectors. FormatDebugAnswer and
 * DescribeNamedType then work on such an answer, reading the debugged process through the callback
 * when it holds an address instead of a value. The type words decide how that value is read and
 * shown.
 */
#include "host/debug_answers.h"

#include <cstdio>
#include <cstring>

#include "host/library_exports.h"
#include "host/number_value.h"

namespace {

// Takes a library array as a string and releases it.
bool TakeText(char* text, std::string& out) {
    // Null leaves `out` as it was, so the caller's string keeps its earlier content.
    if (!text) return false;
    out = text;
    Library().DeleteMemory(text);
    return true;
}

// The fundamental type codes of a type description: name and size in bytes.
struct FundamentalType {
    const char* name;
    // Zero for void, which ReadFundamental takes as nothing to read.
    uint32_t size;
};
// The row number is the type code, so the order is fixed: row 6 is int, row 10 float. IsSignedCode
// and the code constants below depend on it.
const FundamentalType kFundamentals[] = {
    {"void", 0},          {"bool", 1},         {"char", 1},           {"unsigned char", 1},
    {"short", 2},         {"unsigned short", 2}, {"int", 4},          {"unsigned int", 4},
    {"long", 4},          {"unsigned long", 4}, {"float", 4},         {"double", 8},
};
constexpr uint32_t kFundamentalCount = sizeof kFundamentals / sizeof kFundamentals[0];
// Modifier words take 12 to 15, directly after the fundamental codes; class and enum handles start
// at 16.
constexpr uint32_t kPointerWord = 12;
constexpr uint32_t kReferenceWord = 13;
constexpr uint32_t kArrayWord = 14;
constexpr uint32_t kBitFieldWord = 15;
constexpr uint32_t kCharCode = 2;
constexpr uint32_t kUnsignedCharCode = 3;
constexpr uint32_t kFloatCode = 10;
constexpr uint32_t kDoubleCode = 11;
static_assert(kFundamentalCount == kDoubleCode + 1, "one row per host type code");
constexpr uint32_t kFirstHandle = 16;
// More member positions than any class the tool shows has.
constexpr uint32_t kMemberLimit = 1024;

// char, short, int and long; bool and the unsigned types are not.
bool IsSignedCode(uint32_t code) { return code == 2 || code == 4 || code == 6 || code == 8; }

// A modifier word standing where the base type belongs is neither a code nor a handle, and yields
// "?".
std::string BaseTypeName(uint32_t word) {
    if (word < kFundamentalCount) return kFundamentals[word].name;
    std::string name;
    if (word >= kFirstHandle && StructNameOf(word, name)) return name;
    return "?";
}

// Reads a fundamental value of `code` at `address`, as text; empty when unreadable.
std::string ReadFundamental(ReadMemoryCallbackFn readMemory, uint32_t address, uint32_t code,
                            uint32_t mask) {
    uint8_t bytes[8] = {};
    uint32_t size = kFundamentals[code].size;
    if (size == 0 || !HostSaidTrue(readMemory(address, bytes, size))) return "";
    char text[64];
    if (code == kFloatCode || code == kDoubleCode) {
        double v;
        if (code == kFloatCode) {
            float f;
            std::memcpy(&f, bytes, 4);
            v = f;
        } else {
            std::memcpy(&v, bytes, 8);
        }
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    // Zeroed first, so that a 1 or 2 byte value leaves the upper bytes clear.
    uint32_t word = 0;
    std::memcpy(&word, bytes, size);
    uint32_t bits = size * 8;
    if (mask != 0) {
        // Moves the field down to bit 0 and counts its width. With mask 0x38 and word 0x28, three
        // shifts give word 5 and mask 7, so bits becomes 3.
        word &= mask;
        while ((mask & 1) == 0) mask >>= 1, word >>= 1;
        for (bits = 0; mask != 0; mask >>= 1) ++bits;
    }
    // Extends the sign of a narrow value: 5 in a signed 3-bit field has its top bit set and
    // becomes -3, shown as "-3 (0x5)". The check for 32 bits comes first because shifting a 32-bit
    // word by 32 is undefined.
    if (IsSignedCode(code) && bits < 32 && (word >> (bits - 1)) & 1) word |= ~0u << bits;
    std::snprintf(text, sizeof text, IsSignedCode(code) ? "%d (0x%X)" : "%u (0x%X)", word,
                  bits < 32 ? word & ((1u << bits) - 1) : word);
    return text;
}

// The text a char* points at, quoted, when it is readable and ends within
// kStringLimit bytes (then cut with "...").
constexpr uint32_t kStringLimit = 64;
std::string ReadString(ReadMemoryCallbackFn readMemory, uint32_t address) {
    std::string text = "\"";
    for (uint32_t k = 0; k < kStringLimit; ++k) {
        char c = 0;
        // Reads one byte at a time, so a string that ends just before unreadable memory is still
        // shown. A failed read drops the text gathered so far.
        if (!HostSaidTrue(readMemory(address + k, &c, 1))) return "";
        if (c == '\0') return text + "\"";
        if (c == '"' || c == '\\') text += '\\';
        if (c == '\n') {
            text += "\\n";
        } else {
            text += c;
        }
    }
    // No terminator came within the limit; the dots after the closing quote mark the cut.
    return text + "\"...";
}

// A pointer's value read from the object at `address`, and for a pointer to
// char the text it points at.
std::string ReadPointer(ReadMemoryCallbackFn readMemory, uint32_t address, uint32_t target) {
    uint32_t pointer = 0;
    if (!HostSaidTrue(readMemory(address, &pointer, 4))) return "";
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", pointer);
    std::string shown = text;
    if (target == kCharCode || target == kUnsignedCharCode) {
        // A null pointer is shown as its number alone, without trying to read address 0.
        std::string string = pointer ? ReadString(readMemory, pointer) : "";
        if (!string.empty()) shown += " " + string;
    }
    return shown;
}

// An enum object's enumerator name and number; empty when the library names none.
std::string EnumValueText(uint32_t handle, int32_t value) {
    std::string name;
    if (!EnumValueNameOf(handle, value, name)) return "";
    return name + " (" + std::to_string(value) + ")";
}

}  // namespace

DebugAnswer EvaluateDebugExpression(uint32_t codeAddress, uint32_t frameBase,
                                    const std::string& expression,
                                    ReadMemoryCallbackFn readMemory) {
    DebugAnswer answer;
    uint32_t* type = nullptr;
    uint32_t length = 0;
    char* error = nullptr;
    // The type and error arrays come back through pointers that start out null, so each is copied
    // and released only if the library set it.
    answer.result = Library().GetCPPExpress(codeAddress, expression.c_str(), frameBase, &type,
                                            &length, &answer.value, &answer.floating,
                                            &answer.mask, &error, readMemory, HostNumberValue);
    if (type) {
        answer.type.assign(type, type + length);
        Library().DeleteMemory(type);
    }
    TakeText(error, answer.error);
    return answer;
}

FunctionAnswer DebugFunctionAt(uint32_t address) {
    FunctionAnswer answer;
    char* name = nullptr;
    answer.size =
        Library().GetFunctionInfoFromAddr(address, &answer.start, &name, &answer.convention);
    TakeText(name, answer.name);
    return answer;
}

// Success depends on the text alone here; the library's return value is not looked at.
bool StructNameOf(uint32_t typeHandle, std::string& name) {
    char* text = nullptr;
    Library().GetStructName(typeHandle, &text);
    return TakeText(text, name);
}

bool StructMemberNameOf(uint32_t typeHandle, uint32_t index, std::string& name) {
    char* text = nullptr;
    bool found = Library().GetStructMemberName(typeHandle, index, &text) != 0;
    // TakeText stands first so that the array is released even when the library reported nothing
    // found.
    return TakeText(text, name) && found;
}

bool EnumValueNameOf(uint32_t typeHandle, int32_t value, std::string& name) {
    char* text = nullptr;
    bool found = Library().GetEnumValueName(typeHandle, value, &text) != 0;
    return TakeText(text, name) && found;
}

bool AsmNumberOf(const char* literal, std::string& text) {
    char* out = nullptr;
    bool converted = Library().TransCNumberToASMNumber(literal, &out) != 0;
    return TakeText(out, text) && converted;
}

std::string DescribeDebugType(const std::vector<uint32_t>& type) {
    if (type.empty()) return "?";
    // The last word is the base type; the words before it are modifiers.
    std::string text = BaseTypeName(type.back());
    // The modifier words run from the name outwards: apply them from the type inwards.
    std::vector<std::string> suffixes;
    for (size_t i = 0; i + 1 < type.size(); ++i) {
        uint32_t word = type[i];
        // A count must have both itself and the base type after it. Without this check a short
        // description would take its base type for a count.
        bool counted = (word == kArrayWord || word == kBitFieldWord) && i + 2 < type.size();
        if (word == kPointerWord) {
            suffixes.push_back("*");
        } else if (word == kReferenceWord) {
            suffixes.push_back("&");
        } else if (counted) {
            std::string count = std::to_string(type[++i]);
            suffixes.push_back(word == kArrayWord ? "[" + count + "]" : ":" + count);
        } else {
            suffixes.push_back("?");
        }
    }
    // For the words 14, 3, 12, 6 the suffixes are collected as "[3]" and "*", and adding them
    // backwards gives "int*[3]".
    for (size_t i = suffixes.size(); i-- > 0;) text += suffixes[i];
    return text;
}

std::string FormatDebugAnswer(const DebugAnswer& answer, ReadMemoryCallbackFn readMemory) {
    char text[64];
    switch (answer.result) {
    case 0:
        return "error: " + answer.error;
    case -1:
        return "cannot be read from the program's memory";
    case -2:
        return "not evaluated (calls and assignments are refused)";
    default:
        break;
    }
    std::string type = DescribeDebugType(answer.type);
    uint32_t base = answer.type.empty() ? 0 : answer.type.back();
    // Plain means a bare base type or a bit field, whose three words are 15, its width and the
    // base type.
    bool plain = answer.type.size() == 1 || (answer.type.size() == 3 && answer.type[0] == kBitFieldWord);
    bool floating = plain && (base == kFloatCode || base == kDoubleCode);
    // A handle that the library does not call a struct is taken as an enum.
    bool enumeration = answer.type.size() == 1 && base >= kFirstHandle && Library().IsStruct(base) == 0;
    // Result 1 carries the value itself. Past this block, answer.value is an address and the value
    // has to be read from memory.
    if (answer.result == 1) {
        if (floating) {
            std::snprintf(text, sizeof text, "%g", answer.floating);
        } else {
            bool isUnsigned = plain && base < kFundamentalCount && !IsSignedCode(base);
            std::snprintf(text, sizeof text, isUnsigned ? "%u (0x%X)" : "%d (0x%X)", answer.value,
                          answer.value);
        }
        std::string shown = text;
        if (answer.type.size() >= 2 && answer.type[0] == kPointerWord) {
            std::snprintf(text, sizeof text, "0x%08X", answer.value);
            shown = text;
            // Only a direct pointer to char is followed. With more modifier words, as in char**,
            // the base is still char but the target is not text.
            bool toChar = answer.type.size() == 2 && (base == kCharCode || base == kUnsignedCharCode);
            std::string string = toChar && answer.value ? ReadString(readMemory, answer.value) : "";
            if (!string.empty()) shown += " " + string;
        } else if (enumeration) {
            std::string name = EnumValueText(base, static_cast<int32_t>(answer.value));
            if (!name.empty()) shown = name;
        }
        return type + " = " + shown;
    }
    std::snprintf(text, sizeof text, "0x%08X", answer.value);
    std::string line = type + " at " + text;
    if (answer.mask != 0) {
        std::snprintf(text, sizeof text, " mask 0x%08X", answer.mask);
        line += text;
    }
    std::string value;
    if (plain && base < kFundamentalCount) {
        value = ReadFundamental(readMemory, answer.value, base, answer.mask);
    } else if (answer.type.size() == 2 && answer.type[0] == kPointerWord) {
        value = ReadPointer(readMemory, answer.value, base);
    } else if (answer.type.size() > 2 && answer.type[0] == kPointerWord) {
        // Passes 12, which matches neither char code, so a pointer to a pointer or an array shows
        // just its address.
        value = ReadPointer(readMemory, answer.value, kFundamentalCount);
    } else if (enumeration) {
        int32_t word = 0;
        if (HostSaidTrue(readMemory(answer.value, &word, 4))) value = EnumValueText(base, word);
    }
    // An object that could not be read still gets its type and address.
    if (!value.empty()) line += " = " + value;
    return line;
}

std::string DescribeNamedType(const DebugAnswer& answer, ReadMemoryCallbackFn readMemory) {
    // Accepts one bare handle only; a pointer to a class or an array of enums has more words and
    // gives an empty text.
    if ((answer.result != 1 && answer.result != 2) || answer.type.size() != 1 ||
        answer.type[0] < kFirstHandle)
        return "";
    uint32_t handle = answer.type[0];
    std::string name;
    if (Library().IsStruct(handle) != 0) {
        std::string members;
        // Stops at the first position without a name; the limit bounds the loop if the library
        // keeps giving names.
        for (uint32_t i = 0; i < kMemberLimit && StructMemberNameOf(handle, i, name); ++i)
            members += (i ? ", " : "") + name;
        return members.empty() ? "" : "members: " + members;
    }
    uint32_t value = answer.value;
    // Result 2 holds the enum object's address, so its number is read from there; for result 1 the
    // number is already in place.
    if (answer.result == 2 && !HostSaidTrue(readMemory(answer.value, &value, 4))) return "";
    if (!EnumValueNameOf(handle, static_cast<int32_t>(value), name)) return "";
    return "enumerator: " + name;
}
