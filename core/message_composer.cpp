// Message composition: a record's code picks its catalogue lines, whose field
// pieces are filled from the record; each line gets its own location.
#include <algorithm>
#include <cstdio>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/message_texts.h"
#include "core/param_desc.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"

namespace {

// Codes whose errors concern files, not a place in the source.
const uint32_t CodesWithoutLocation[] = {kTempFileWrite, kTempFileRead,   kTargetFileWrite,
                                         kSourceOpen,    kTargetFileOpen, kTempFileOpen,
                                         kSourceRead,    kIncludeOpen};

// One sorted table with its entry count. The count travels separately because the tables are
// declared as arrays of unknown size, and a table with count 0 is never read.
struct CatalogueBlock {
    const MessageText* texts;
    size_t count;
};

// The format must take exactly one 32-bit integer. The longest result, "-2147483648", needs 12
// bytes with its NUL, so 16 are enough.
std::string Decimal(const char* format, uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, format, value);
    return digits;
}

// The parameter list of the record's function type ("void" when empty).
std::string ParametersPiece(const ErrorRecord& error) {
    const std::vector<TypeModifier>& mods = error.type.modifiers;
    if (mods.empty() || mods[0].kind != ModFunction) return std::string();
    if (mods[0].parameters.empty()) return "void";
    std::string text;
    return ParameterListToString(text, mods[0].parameters);
}

// Only the first modifier is looked at, and the empty test must come before it is read.
bool IsConstMemberFunction(const ErrorRecord& error) {
    const std::vector<TypeModifier>& mods = error.type.modifiers;
    return !mods.empty() && mods[0].kind == ModFunction &&
           (mods[0].argument.word & ConstMemberFunctionBit) != 0;
}

// Fills a template's pieces from the record. A line that lists parameters
// ends with "const" when the function is a const member function.
std::string ComposeLine(const char* pattern, const ErrorRecord& error) {
    std::string line;
    std::string printed;
    bool listedParameters = false;
    for (const char* p = pattern; *p; ++p) {
        // A '%' that is the last byte is copied as it stands. Stepping past it for a letter would
        // land on the NUL, and the loop's own increment would then run beyond the string.
        if (*p != '%' || p[1] == '\0') {
            line += *p;
            continue;
        }
        // The letter is consumed here and the loop steps on from it, so "a%Db" with number 7 gives
        // "a7b".
        switch (*++p) {
        case 'N': line += PrintSymbolName(printed, error.firstText.c_str()); break;
        case 'M': line += PrintSymbolName(printed, error.secondText.c_str()); break;
        case 'T': line += error.firstText; break;
        case 'R':
            if (error.relatedSymbol) line += PrintSymbolName(printed, error.relatedSymbol->name.c_str());
            break;
        // Both decimal pieces read the same field: the bits 0xFFFFFFFF print as -1 here and as
        // 4294967295 under 'U'.
        case 'D': line += Decimal("%d", error.number); break;
        case 'U': line += Decimal("%u", error.number); break;
        case 'C': line += static_cast<char>(error.number & 0xFF); break;
        case 'P':
            line += ParametersPiece(error);
            listedParameters = true;
            break;
        // An unknown letter keeps its '%', so "%%" comes out as two percent signs, not one.
        default:
            line += '%';
            line += *p;
            break;
        }
    }
    if (listedParameters && IsConstMemberFunction(error)) line += "const";
    return line;
}

// File -1 means no location and forces line and column to -1 too, so the three arrays agree at
// index i.
void SetLocation(int32_t files[5], int32_t lineNumbers[5], int32_t columns[5], int i,
                 int32_t file, int32_t line, int32_t column) {
    bool none = file == -1;
    files[i] = none ? -1 : file;
    lineNumbers[i] = none ? -1 : line;
    columns[i] = none ? -1 : column;
}

bool HasNoLocation(uint32_t code) {
    return std::find(std::begin(CodesWithoutLocation), std::end(CodesWithoutLocation), code) !=
           std::end(CodesWithoutLocation);
}

}  // namespace

// Gives a pointer into the static tables, or null. Code 0 is refused at once.
const MessageText* FindMessageText(uint32_t code) {
    if (code < 1) return nullptr;
    const CatalogueBlock blocks[] = {{MessageTexts1To90, MessageTexts1To90Count},
                                     {MessageTexts91To180, MessageTexts91To180Count},
                                     {MessageTexts181To274, MessageTexts181To274Count},
                                     {MessageTextsBeyond274, MessageTextsBeyond274Count}};
    // Blocks are tried in turn without a range check. Code 100 finds nothing in an empty second
    // block, reaches the entry for 280 in the last one, fails the equality test and ends as null.
    for (const CatalogueBlock& block : blocks) {
        const MessageText* end = block.texts + block.count;
        const MessageText* found = std::lower_bound(
            block.texts, end, code,
            [](const MessageText& t, uint32_t c) { return t.code < c; });
        // The binary search gives the first entry not below the code, so equality must still be
        // tested. An entry without a first line counts as absent.
        if (found != end && found->code == code && found->line1) return found;
    }
    return nullptr;
}

// Returns how many lines were composed, 1 or 2. Only that many leading slots of the arrays are
// written; the rest keep their old contents.
int ComposeDiagnostic(const ErrorRecord& error, std::vector<std::string>& lines,
                      int32_t files[5], int32_t lineNumbers[5], int32_t columns[5]) {
    lines.clear();
    const int32_t line = static_cast<int32_t>(error.line);
    const int32_t column = static_cast<int32_t>(error.column);
    const MessageText* text = FindMessageText(error.code);
    if (!text) {
        // A code without a catalogue entry still yields one line, showing its number at the
        // record's own location.
        lines.push_back("未知错误" + Decimal("%d", error.code));
        SetLocation(files, lineNumbers, columns, 0, error.file, line, column);
        return 1;
    }

    lines.push_back(ComposeLine(text->line1, error));
    if (HasNoLocation(error.code)) SetLocation(files, lineNumbers, columns, 0, -1, -1, -1);
    else SetLocation(files, lineNumbers, columns, 0, error.file, line, column);
    if (!text->line2) return 1;

    lines.push_back(ComposeLine(text->line2, error));
    // A related symbol takes precedence over the earlier position. The second location never
    // carries a column.
    if (error.relatedSymbol) {
        SetLocation(files, lineNumbers, columns, 1, error.relatedSymbol->definitionFile,
                    error.relatedSymbol->definitionLine, -1);
    } else if (error.code == kDuplicateSymbol && error.earlierFile != 0) {
        SetLocation(files, lineNumbers, columns, 1, static_cast<int32_t>(error.earlierFile),
                    static_cast<int32_t>(error.earlierLine), -1);
    } else {
        // The second line is still reported when nothing gives it a place.
        SetLocation(files, lineNumbers, columns, 1, -1, -1, -1);
    }
    return 2;
}
