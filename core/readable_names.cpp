/*
 * Turns internal names, type strings and TypeDesc values into source-like text. PrintSymbolAt
 * recognises the form of a name by its prefix and calls PrintTypeAt or PrintTemplateInstance for
 * the nested forms, which call back into it. TypeTextAt does the same work for a TypeDesc and uses
 * PrintSymbolAt for the names of records. Both type printers start at the declared name and work
 * outwards in a TwoSidedText, adding the base type last. A depth count is handed down through
 * these calls and cuts off nesting that is too deep; the public functions start it at 0.
 */
#include "core/readable_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/internal_names.h"
#include "core/param_desc.h"
#include "core/symbol_record.h"

namespace {

// Names and types nested deeper than this (template arguments inside type
// strings inside template arguments...) are not printed further.
constexpr int MaxPrintNesting = 64;

const char* const ClassDefinitionPrefix = "`類定義_";
const char* const EnumDefinitionPrefix = "`枚舉定義_";
const char* const AnonymousClassText = "`無名類";
const char* const DefaultNewName = "`默認new函數";
const char* const DefaultDeleteName = "`默認delete函數";
const char* const DefinedResultPrefix = "`宏定義判斷_";

// The words of the base letters of a type string.
struct BaseWord {
    char letter;
    const char* word;
};
// Each word ends in a blank that parts it from the declarator. With declarator "x", letter i gives
// "int x"; with an empty one the blank is trimmed and "int" remains.
const BaseWord BaseWords[] = {
    {'o', "void "},  {'b', "bool "},           {'h', "char "},  {'a', "unsigned char "},
    {'s', "short "}, {'r', "unsigned short "}, {'i', "int "},   {'n', "unsigned "},
    {'l', "long "},  {'g', "unsigned long "},  {'f', "float "}, {'d', "double "},
};

// FundamentalKind 1..12 as TypeToString writes them.
const char* const FundamentalWords[] = {"void", "bool", "float", "double", "char",
                                        "unsigned char", "short", "unsigned short", "int",
                                        "unsigned", "long", "unsigned long"};
// Kind 1 sits at index 0, so the count equals the highest kind and BaseText subtracts 1 before
// indexing.
static_assert(sizeof FundamentalWords / sizeof FundamentalWords[0] == KindUnsignedLong,
              "one word per fundamental kind");

// Null tells PrintTypeAt that the letter is not a base word and that a record path follows.
const char* BaseWordOf(char letter) {
    for (const BaseWord& b : BaseWords)
        if (b.letter == letter) return b.word;
    return nullptr;
}

// Upper case only: a lower-case letter ends the digits of a constant.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Text that grows at both ends in amortised constant time per byte. A
// declarator is written from the declared name outwards, so most of its pieces
// go in front of what is there; the room in front doubles as it is used up.
class TwoSidedText {
public:
    explicit TwoSidedText(const char* middle) : buffer_(middle ? middle : "") {}
    // The piece must not point into this buffer, which may be replaced before the copy. Putting
    // "*" before "x" with no room left makes 1 + max(1, 1) = 2 bytes of room; the star takes the
    // second, and one byte stays free for the next call.
    void Prepend(const char* piece, size_t n) {
        if (n > start_) {
            size_t room = n + std::max(n, buffer_.size());
            std::string grown(room, '\0');
            grown.append(buffer_, start_, std::string::npos);
            buffer_.swap(grown);
            start_ = room;
        }
        start_ -= n;
        // Replaces n unused bytes by n new ones, so the length stays the same and no text is
        // shifted.
        buffer_.replace(start_, n, piece, n);
    }
    void Prepend(const std::string& piece) { Prepend(piece.data(), piece.size()); }
    void Prepend(const char* piece) { Prepend(piece, std::strlen(piece)); }
    void Append(const std::string& piece) { buffer_ += piece; }
    void Append(const char* piece) { buffer_ += piece; }
    void Append(char c) { buffer_ += c; }
    void Parenthesize() {
        Prepend("(", 1);
        Append(')');
    }
    bool Empty() const { return buffer_.size() == start_; }
    // Drops one blank at the end.
    void TrimTrailingBlank() {
        // The emptiness test must come first, because back() is undefined on an empty string.
        if (!Empty() && buffer_.back() == ' ') buffer_.pop_back();
    }
    std::string Text() const { return buffer_.substr(start_); }

private:
    std::string buffer_;  // unused room, then the text
    size_t start_ = 0;    // where the text begins
};

// Copies [p, end) with GBK pairs whole; a lead byte without its trail is dropped.
void AppendGbk(std::string& out, const char* p, const char* end) {
    // The trail byte of a pair can equal an ASCII character, so bytes from 0x80 up are taken two
    // at a time and never split.
    while (p < end && *p) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            if (p + 1 >= end || p[1] == '\0') return;
            out.append(p, 2);
            p += 2;
        } else {
            out += *p++;
        }
    }
}

std::string& PrintSymbolAt(std::string& out, const char* name, int depth);
std::string& PrintTypeAt(std::string& out, const char* typeString, const char* declarator,
                         const char** end, int depth);

// Prints a path ("+"-separated record names up to endMark) joined by "::";
// advances past the end mark, or to the NUL when it is missing.
std::string PrintPath(const char*& p, char endMark, int depth) {
    // With end mark "#", the input "A+B#" gives "A::B" and leaves p after the "#".
    const char stops[] = {'+', endMark, '\0'};
    std::string text;
    for (;;) {
        const char* end = ScanNameEnd(p, stops);
        std::string name;
        // The component is copied out because PrintSymbolAt needs a NUL-terminated name and here
        // it ends at a separator.
        AppendGbk(name, p, end);
        std::string printed;
        text += PrintSymbolAt(printed, name.c_str(), depth + 1);
        p = end;
        if (*p != '+') break;
        text += "::";
        ++p;
    }
    if (*p) ++p;
    return text;
}

// The first backquote of the text that is not the trail byte of a GBK pair, or
// the terminating NUL. Nothing but the backquote ends a template's name, so an
// operator template's "<" or "!" is part of it.
const char* FindBackquote(const char* p) {
    while (*p && *p != '`') {
        if (static_cast<unsigned char>(*p) >= 0x80 && p[1]) ++p;
        ++p;
    }
    return p;
}

// The template-instance form: name<arguments>.
void PrintTemplateInstance(std::string& out, const char* name, int depth) {
    // After the prefix comes the template's name, a backquote, "<", the arguments with one
    // separator byte between them, and ">". If the ">" is missing, the text simply ends where the
    // input does.
    const char* p = name + TemplateInstancePrefixLength;
    const char* nameEnd = FindBackquote(p);
    out.clear();
    AppendGbk(out, p, nameEnd);
    p = nameEnd;
    if (*p == '`') ++p;
    if (*p == '<') ++p;
    out += '<';
    if (*p == '>') {
        out += '>';
        return;
    }
    while (*p) {
        // The loop condition has ruled out NUL, which strchr below would otherwise match as the
        // end of its list.
        char c = *p;
        if (c == '`') {
            std::string text;
            // Moves p past the type string, so the checks below see the separator or the ">". A
            // separate string is needed because PrintTypeAt overwrites its output.
            PrintTypeAt(text, p, "", &p, depth + 1);
            out += text;
        } else if (std::strchr("CSLFDX", c)) {
            // The digits are copied as they were written: a char or short
            // constant is sign-extended and may have eight digits.
            out += "0x";
            for (++p; IsHexDigit(*p); ++p) out += *p;
        } else if (static_cast<unsigned char>(c) >= 0x80 && p[1]) {
            // An unrecognised argument prints nothing. A GBK pair is stepped over whole, so that
            // its trail byte is not mistaken for a mark.
            p += 2;
        } else {
            ++p;
        }
        if (*p == '\0') return;
        if (*p == '>') {
            out += '>';
            return;
        }
        ++p;
        out += ',';
    }
}

std::string& PrintSymbolAt(std::string& out, const char* name, int depth) {
    // The output is cleared before the name is read, so the name must not point into it. A null
    // name or too deep a nesting leaves it empty. The first matching test below wins, so a prefix
    // that is the start of another one has to be tested after it.
    out.clear();
    if (!name) return out;
    if (depth > MaxPrintNesting) return out;
    if (StartsWith(name, ClassDefinitionPrefix)) {
        // The letter right after the prefix selects the keyword: C for class, S for struct,
        // anything else for union.
        char key = name[std::strlen(ClassDefinitionPrefix)];
        out = key == 'C' ? "class" : key == 'S' ? "struct" : "union";
    } else if (StartsWith(name, EnumDefinitionPrefix)) {
        out = "enum";
    } else if (StartsWith(name, AnonymousClassPrefix)) {
        out = AnonymousClassText;
    } else if (std::strcmp(name, DefaultNewName) == 0) {
        out = "new";
    } else if (std::strcmp(name, DefaultDeleteName) == 0) {
        out = "delete";
    } else if (StartsWith(name, DefinedResultPrefix)) {
        out = "defined";
    } else if (StartsWith(name, GlobalSpaceName)) {
        out = GlobalSpaceName;
    } else if (StartsWith(name, TypeStringPrefix)) {
        PrintTypeAt(out, name, "", nullptr, depth + 1);
    } else if (StartsWith(name, TemplateInstancePrefix)) {
        PrintTemplateInstance(out, name, depth);
    } else {
        AppendGbk(out, name, name + std::strlen(name));
    }
    return out;
}

// Reads a function item after its "(": convention, parameters, ")".
const char* PrintFunctionItem(TwoSidedText& result, const char* p, bool wrap, int depth) {
    // The letter gives two facts: c in either case means _cdecl and others _stdcall, while upper
    // case adds a trailing const. With declarator "f", the items "*(c)i" become "* f", then
    // "_cdecl (* f)(void)", and PrintTypeAt finally adds "int " in front.
    char letter = *p;
    // The string ends before the convention letter: nothing is written, and the caller's loop
    // stops at the NUL.
    if (letter == '\0') return p;
    ++p;
    if (wrap) result.Parenthesize();
    result.Prepend(letter == 'c' || letter == 'C' ? "_cdecl " : "_stdcall ");
    result.Append('(');
    bool first = true;
    // Parameters follow each other without a separator; a backquote starts the next type string,
    // and PrintTypeAt leaves p just behind it.
    while (*p && *p != ')') {
        if (!first) result.Append(',');
        first = false;
        if (*p == '.') {
            result.Append("...");
            ++p;
        } else if (*p == '`') {
            std::string param;
            PrintTypeAt(param, p, "", &p, depth + 1);
            result.Append(param);
        } else {
            break;  // not a parameter: the type string is malformed
        }
    }
    if (first) result.Append("void");
    result.Append(')');
    if (letter >= 'A' && letter <= 'Z') result.Append(" const");
    if (*p == ')') ++p;
    return p;
}

// Items are read from the declared name outwards: prefix items go in front, array bounds,
// bit-field widths and parameter lists behind, and the base ends the type. The end position is how
// callers continue after a type string embedded in a longer name.
std::string& PrintTypeAt(std::string& out, const char* typeString, const char* declarator,
                         const char** end, int depth) {
    TwoSidedText result(declarator);
    const char* p = typeString;
    // Skips the prefix byte by byte, so a string shorter than the prefix is not read past its NUL.
    for (size_t i = 0; i < TypeStringPrefixLength && *p; ++i) ++p;
    bool wrap = false;
    while (*p && depth <= MaxPrintNesting) {
        char c = *p;
        if (c == '*' || c == '&' || c == 'c') {
            if (!result.Empty()) result.Prepend(" ", 1);
            result.Prepend(c == '*' ? "*" : c == '&' ? "&" : "const");
            // A suffix binds tighter than what was just put in front, so the next one must
            // parenthesise. "*[10i" around "a" gives "int (* a)[10]"; without the parentheses it
            // would read as an array of pointers.
            wrap = true;
            ++p;
        } else if (c == ':' || c == '[') {
            if (wrap) result.Parenthesize();
            wrap = false;
            result.Append(c);
            ++p;
            if (c == '[' && *p == '-') ++p;
            for (; *p >= '0' && *p <= '9'; ++p) result.Append(*p);
            if (c == '[') result.Append(']');
        } else if (c == '@') {
            ++p;
            // Pieces put in front are added in reverse: first "::", then the class path before it.
            // "*@A$i" with no declarator gives "int A::*".
            result.Prepend("::", 2);
            result.Prepend(PrintPath(p, '$', depth));
        } else if (c == '(') {
            p = PrintFunctionItem(result, p + 1, wrap, depth);
        } else {
            const char* word = BaseWordOf(c);
            ++p;
            if (word) {
                result.Prepend(word);
            } else {
                // The character just skipped only introduces a record path, which runs to "#". The
                // blank keeps its name apart from the declarator.
                result.Prepend(" ", 1);
                result.Prepend(PrintPath(p, '#', depth));
            }
            break;
        }
    }
    // Jumps to the NUL when the nesting limit is passed, so that the callers' loops find nothing
    // more to read and stop too.
    if (depth > MaxPrintNesting) p += std::strlen(p);
    result.TrimTrailingBlank();
    if (end) *end = p;
    out = result.Text();
    return out;
}

std::string TypeTextAt(const TypeDesc& type, int depth);

// The base text of a type: a record's printed name or a fundamental word.
std::string BaseText(const TypeDesc& type, int depth) {
    std::string text;
    switch (type.category) {
    case CategoryFundamental:
        // Kinds outside 1 to 12 give empty text instead of an index beyond the table.
        if (type.base.word >= KindVoid && type.base.word <= KindUnsignedLong)
            text = FundamentalWords[type.base.word - 1];
        break;
    case CategoryRecord:
    case CategoryTemplateParameter:
    case CategoryTemplateName:
        if (type.base.record) PrintSymbolAt(text, type.base.record->name.c_str(), depth + 1);
        break;
    case CategoryTemplateInstance: {
        if (type.base.record) PrintSymbolAt(text, type.base.record->name.c_str(), depth + 1);
        text += '<';
        for (size_t i = 0; i < type.templateArgs.size(); ++i) {
            const ExprNode& arg = type.templateArgs[i];
            if (i) text += ',';
            if (arg.kind == NodeTypeArgument) {
                std::string argText = TypeTextAt(arg.type, depth + 1);
                // A type ending in const or volatile carries a blank at its end, which would
                // otherwise stand before the "," or ">".
                if (!argText.empty() && argText.back() == ' ') argText.pop_back();
                text += argText;
            } else {
                char digits[16];
                // Value arguments are printed as a signed 32-bit decimal, at most 11 characters
                // and the NUL, which fits the buffer.
                std::snprintf(digits, sizeof digits, "%d", arg.value.i32);
                text += digits;
            }
        }
        text += '>';
        break;
    }
    default: break;
    }
    return text;
}

// The parameter types joined by ","; "..." for the ellipsis entry. Each type
// is its whole TypeToString text, so a top-level const keeps its blank.
std::string ParameterListText(const std::vector<ParamDesc>& parameters, int depth) {
    std::string text;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i) text += ',';
        // The ellipsis is known by its name "." alone; its type is not looked at.
        if (parameters[i].name == EllipsisParamName) text += "...";
        else text += TypeTextAt(parameters[i].type, depth);
    }
    return text;
}

// The modifiers are stored from the declared name outwards, and the base text goes in front at the
// end. A pointer followed by a _cdecl function without parameters, over int, gives "*", then
// "(*)", then "_cdecl (*)()", and in full "int _cdecl (*)()".
std::string TypeTextAt(const TypeDesc& type, int depth) {
    if (depth > MaxPrintNesting) return std::string();
    std::string result = BaseText(type, depth);
    if (type.modifiers.empty()) return result;
    // This blank appears only when modifiers follow, so a plain int is "int" while a const one is
    // "int const " with a blank at the end.
    result += ' ';
    TwoSidedText d("");
    char number[16];
    for (const TypeModifier& m : type.modifiers) {
        switch (m.kind) {
        case ModPointer: d.Prepend("*", 1); break;
        case ModReference: d.Prepend("&", 1); break;
        case ModConst: d.Prepend("const "); break;
        case ModVolatile: d.Prepend("volatile "); break;
        case ModClassMember: {
            std::string cls;
            if (m.argument.record) PrintSymbolAt(cls, m.argument.record->name.c_str(), depth + 1);
            d.Prepend("::", 2);
            d.Prepend(cls);
            break;
        }
        case ModArray:
            // Whatever is already there is parenthesised, so a pointer to an array of 3 reads
            // "(*)[3]". An unknown bound leaves the brackets empty.
            if (!d.Empty()) d.Parenthesize();
            d.Append('[');
            if (m.argument.number != UnknownArrayBound) {
                std::snprintf(number, sizeof number, "%d", m.argument.number);
                d.Append(number);
            }
            d.Append(']');
            break;
        case ModBitField:
            if (!d.Empty()) d.Parenthesize();
            std::snprintf(number, sizeof number, ":%d", m.argument.number);
            d.Append(number);
            break;
        case ModFunction:
            if (!d.Empty()) d.Parenthesize();
            d.Prepend(m.argument.word & CallStdcall ? "_stdcall " : "_cdecl ");
            d.Append('(');
            // An empty list prints "()", whereas PrintFunctionItem writes "(void)" for a type
            // string without parameters.
            d.Append(ParameterListText(m.parameters, depth + 1));
            d.Append(')');
            if (m.argument.word & ConstMemberFunctionBit) d.Append("const");
            break;
        default: break;
        }
    }
    return result + d.Text();
}

}  // namespace

std::string& PrintSymbolName(std::string& out, const char* name) {
    return PrintSymbolAt(out, name, 0);
}

// The position stored through end points into typeString, so it is usable only as long as that
// string is.
std::string& PrintTypeName(std::string& out, const char* typeString, const char* declarator,
                           const char** end) {
    return PrintTypeAt(out, typeString, declarator, end, 0);
}

std::string& TypeToString(std::string& out, const TypeDesc& type) {
    out = TypeTextAt(type, 0);
    return out;
}

std::string& ParameterListToString(std::string& out, const std::vector<ParamDesc>& parameters) {
    out = ParameterListText(parameters, 0);
    return out;
}
