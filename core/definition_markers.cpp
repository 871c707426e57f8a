/*
 * Turns class and enum records into marker texts and back. The first marker made for a record
 * gives it the next number, and later markers reuse it; resolving parses the number, looks up the
 * record and checks its kind against the prefix. Records are held by plain pointer, so they must
 * outlive the table's use until ResetDefinitionMarkers.
 */
#include "core/definition_markers.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "core/symbol_record.h"

const char* const ClassMarkerPrefix = "`類定義_";
const char* const EnumMarkerPrefix = "`枚舉定義_";

namespace {

constexpr size_t MarkerDigits = 8;

// Record number n (from 1) is MarkedRecords[n - 1].
std::vector<SymbolRecord*> MarkedRecords;
// The inverse of MarkedRecords; both must change together, or one record could get two numbers.
std::map<SymbolRecord*, uint32_t> MarkerNumbers;

uint32_t NumberOfRecord(SymbolRecord* record) {
    auto found = MarkerNumbers.find(record);
    if (found != MarkerNumbers.end()) return found->second;
    MarkedRecords.push_back(record);
    // Taken after the push, so the first record gets 1 and 0 stays free to mean no record.
    uint32_t n = static_cast<uint32_t>(MarkedRecords.size());
    MarkerNumbers[record] = n;
    return n;
}

std::string HexDigits(uint32_t n) {
    char digits[MarkerDigits + 1];
    // Pads with zeros to the eight digits that ReadHexDigits insists on: 26 becomes 0000001A.
    std::snprintf(digits, sizeof digits, "%.8X", n);
    return digits;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Exactly eight upper-case hex digits at `at` ending the text; false otherwise.
bool ReadHexDigits(const std::string& text, size_t at, uint32_t& n) {
    // The exact length rejects trailing text, and eight digits cannot overflow the 32-bit result.
    if (text.size() != at + MarkerDigits) return false;
    n = 0;
    for (size_t i = at; i < text.size(); ++i) {
        char c = text[i];
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else return false;
        n = n * 16 + d;
    }
    return true;
}

SymbolRecord* RecordOfNumber(uint32_t n) {
    if (n == 0 || n > MarkedRecords.size()) return nullptr;
    return MarkedRecords[n - 1];
}

}  // namespace

std::string MakeClassDefinitionMarker(SymbolRecord* cls, char keyLetter) {
    return std::string(ClassMarkerPrefix) + keyLetter + HexDigits(NumberOfRecord(cls));
}

std::string MakeEnumDefinitionMarker(SymbolRecord* enumRecord) {
    return std::string(EnumMarkerPrefix) + HexDigits(NumberOfRecord(enumRecord));
}

bool IsDefinitionMarker(const std::string& text) {
    return StartsWith(text, ClassMarkerPrefix) || StartsWith(text, EnumMarkerPrefix);
}

SymbolRecord* ResolveDefinitionMarker(const std::string& text) {
    uint32_t n = 0;
    SymbolRecord* r = nullptr;
    if (StartsWith(text, ClassMarkerPrefix)) {
        // the class-key letter is not examined
        size_t at = std::strlen(ClassMarkerPrefix) + 1;
        if (text.size() < at || !ReadHexDigits(text, at, n)) return nullptr;
        r = RecordOfNumber(n);
        // Resolving reads the record itself, so a number whose record has been freed must not
        // reach this point.
        return r && r->kind != SymEnum ? r : nullptr;
    }
    if (StartsWith(text, EnumMarkerPrefix)) {
        if (!ReadHexDigits(text, std::strlen(EnumMarkerPrefix), n)) return nullptr;
        r = RecordOfNumber(n);
        return r && r->kind == SymEnum ? r : nullptr;
    }
    return nullptr;
}

// Numbering starts again at 1, so a marker text kept from before the reset could name a different
// record afterwards.
void ResetDefinitionMarkers() {
    MarkedRecords.clear();
    MarkerNumbers.clear();
}
