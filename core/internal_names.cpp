/*
 * Turns types, scopes, template arguments and symbols into compact strings that serve as names,
 * and reads such strings back. A type is written as its modifiers, outermost first, then one base
 * item; function parameters nest as complete type strings, so writer and parser both recurse.
 * ParseTypeAt mirrors AppendTypeItems letter by letter, so a change to one needs the same change
 * in the other. The trip loses volatile and, outside exact mode, the first array bound. Paths read
 * back are looked up from GlobalSpace, so their records must already be declared there.
 */
#include "core/internal_names.h"

#include <cstdio>
#include <cstring>

#include "core/param_desc.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"

// The leading backquote marks a name as already encoded: MakeSymbolExternalName and
// ConvertExternalNameToReadable test for it. The parsers step over a prefix by its separate length
// constant, which must equal the byte length of the text here.
const char* const TypeStringPrefix = "`類型_";
const char* const TemplateInstancePrefix = "`模板_";
const char* const ExternalSymbolPrefix = "`C++符號_";

namespace {

// Nested parameter type strings deeper than this are not read.
constexpr int MaxTypeNesting = 64;

// The one letter of a fundamental base; "o" for void and every other base.
const char FundamentalLetters[] = "obfdhasrinlg";  // indexed by FundamentalKind - 1

char BaseLetter(const TypeDesc& type) {
    // Both bounds guard the table index: a kind outside the range falls through to "o" instead of
    // reading past the letters.
    if (type.category == CategoryFundamental && type.base.word >= KindVoid &&
        type.base.word <= KindUnsignedLong)
        return FundamentalLetters[type.base.word - 1];
    return 'o';
}

// The FundamentalKind of a base letter, or 0 when it is not one.
uint32_t KindOfLetter(char letter) {
    // strchr also finds the terminating zero, so the end of the text has to be ruled out
    // separately. "o" sits at index 0 and gives kind 1, which keeps 0 free to mean no match.
    const char* at = std::strchr(FundamentalLetters, letter);
    if (letter == '\0' || !at) return 0;
    return static_cast<uint32_t>(at - FundamentalLetters) + 1;
}

void AppendDecimal(std::string& out, int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    out += digits;
}

void AppendHex(std::string& out, const char* format, uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, format, value);
    out += digits;
}

void AppendFunctionItem(std::string& out, const TypeModifier& m) {
    char letter = (m.argument.word & CallConventionMask) == CallCdecl ? 'c' : 's';
    // A capital letter says that bits beyond the calling convention are set, so "C" is cdecl with
    // such a bit and "S" is any other convention with one.
    if (m.argument.word & ~CallConventionMask) letter = static_cast<char>(letter - 'a' + 'A');
    out += '(';
    out += letter;
    for (const ParamDesc& p : m.parameters) {
        if (p.name == EllipsisParamName) {
            out += '.';
        } else {
            // TypeToExternalName overwrites its output, so the parameter needs a string of its
            // own. Its leading const is left out: functions that differ only in a parameter's own
            // const get the same name.
            std::string nested;
            TypeToExternalName(nested, p.type, false);
            out += nested;
        }
    }
    out += ')';
}

// Writes the modifier items from `first` on and the base item. With `exact`
// every const is written and every array keeps its length; otherwise a first
// const is written only when asked and a first array is always open.
void AppendTypeItems(std::string& out, const TypeDesc& type, size_t first, bool exact,
                     bool leadingConst) {
    for (size_t i = first; i < type.modifiers.size(); ++i) {
        const TypeModifier& m = type.modifiers[i];
        switch (m.kind) {
        case ModPointer: out += '*'; break;
        case ModReference: out += '&'; break;
        case ModConst:
            // The index counts from the start of the whole list, not from `first`, so only the
            // type's outermost modifier can lose its const.
            if (exact || i != 0 || leadingConst) out += 'c';
            break;
        case ModVolatile: break;
        case ModFunction: AppendFunctionItem(out, m); break;
        case ModArray:
            out += '[';
            // Outside exact mode an outermost array of 10 and one of unknown bound both give "[-",
            // while an inner array of 10 gives "[10".
            if ((!exact && i == 0) || m.argument.number == UnknownArrayBound) out += '-';
            else AppendDecimal(out, m.argument.number);
            break;
        case ModBitField:
            out += ':';
            AppendDecimal(out, m.argument.number);
            break;
        case ModClassMember:
            out += '@';
            // The "$" closes the "@", which lets ScanNameEnd skip the whole path when this type
            // string is part of a longer name.
            AppendScopePath(out, m.argument.record);
            out += '$';
            break;
        default: break;
        }
    }
    if (type.category == CategoryRecord && type.base.record) {
        // A record base is "t", its path and "#". "t" is not among the fundamental letters, which
        // is how the parser tells the two apart.
        out += 't';
        AppendScopePath(out, type.base.record);
        out += '#';
    } else {
        out += BaseLetter(type);
    }
}

// Reads a decimal number (with an optional minus sign) and advances past it.
int32_t ReadDecimal(const char*& p) {
    bool negative = *p == '-';
    if (negative) ++p;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once the value reaches 2^31 further digits are consumed but not added, so a long run of
        // digits cannot overflow the 64-bit sum and the caller still resumes after the number.
        if (value < 0x80000000LL) value = value * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// Declared ahead because a function item holds parameter types, which may hold function items
// again.
const char* ParseTypeAt(const char* text, TypeDesc& type, int depth);

// Reads "(" letter parameters ")" starting after the "(".
const char* ParseFunctionItem(const char* p, TypeModifier& m, int depth) {
    switch (*p) {
    case 'c': m.argument.word = CallCdecl; break;
    case 's': m.argument.word = CallStdcall; break;
    case 'C': m.argument.word = CallCdecl | ConstMemberFunctionBit; break;
    case '\0': return nullptr;
    // Any other letter, "S" included, reads as stdcall with the const bit.
    default: m.argument.word = CallStdcall | ConstMemberFunctionBit; break;
    }
    ++p;
    // Text that ends early needs no check here: the terminator is not a type prefix, so
    // ParseTypeAt fails and the null is passed up.
    while (*p != ')') {
        ParamDesc param;
        ConstructParamDesc(param);
        if (*p == '.') {
            param.name = EllipsisParamName;
            ++p;
        } else {
            p = ParseTypeAt(p, param.type, depth + 1);
            if (!p) return nullptr;
        }
        // Positions count from 1, so the size is taken before the parameter is added.
        param.position = static_cast<uint32_t>(m.parameters.size()) + 1;
        m.parameters.push_back(std::move(param));
    }
    return p + 1;
}

// Returns the position after the base item, or null on failure, when `type` may already be partly
// filled. Modifiers are appended in reading order, the order in which AppendTypeItems wrote them.
const char* ParseTypeAt(const char* text, TypeDesc& type, int depth) {
    type.modifiers.clear();
    type.templateArgs.clear();
    // The outermost type has depth 0 and each parameter list adds one, so depth 64 is still read
    // and 65 is refused. This bounds the recursion on deeply nested text.
    if (depth > MaxTypeNesting || !StartsWith(text, TypeStringPrefix)) return nullptr;
    const char* p = text + TypeStringPrefixLength;
    for (;;) {
        char c = *p;
        if (c == '*' || c == '&' || c == 'c') {
            type.modifiers.emplace_back(c == '*' ? ModPointer : c == '&' ? ModReference : ModConst);
            ++p;
        } else if (c == '(') {
            TypeModifier m(ModFunction);
            p = ParseFunctionItem(p + 1, m, depth);
            if (!p) return nullptr;
            type.modifiers.push_back(std::move(m));
        } else if (c == '[' || c == ':') {
            ++p;
            TypeModifier m(c == '[' ? ModArray : ModBitField);
            if (c == '[' && *p == '-') {
                m.argument.number = UnknownArrayBound;
                ++p;
            } else {
                m.argument.number = ReadDecimal(p);
            }
            type.modifiers.push_back(std::move(m));
        } else if (c == '@') {
            ++p;
            TypeModifier m(ModClassMember);
            // ResolveScopePath moves p past the closing "$" itself, so the loop goes on with the
            // next item.
            m.argument.record = ResolveScopePath(p);
            if (!m.argument.record) return nullptr;
            type.modifiers.push_back(std::move(m));
        } else if (c == '\0') {
            return nullptr;
        } else {
            uint32_t kind = KindOfLetter(c);
            ++p;
            if (kind) {
                type.category = CategoryFundamental;
                type.base.word = kind;
                return p;
            }
            // A letter outside the table opens a record path; the writer uses "t". The category is
            // set even when the lookup then fails.
            type.category = CategoryRecord;
            type.base.record = ResolveScopePath(p);
            return type.base.record ? p : nullptr;
        }
    }
}

// The length of an operator-function name at the start of an external name's
// segment when it is followed by a separator; such names ("!", "!=", "|", "||",
// "|=", "<"...) hold bytes that would otherwise end or open a segment.
size_t OperatorSegmentLength(const char* p) {
    // "||" must be tried before "|": in "||!" the shorter one would take the second bar for its
    // separator and return 1 instead of 2.
    static const char* const operators[] = {"<<=", "<<", "<=", "<", "!=", "!", "||", "|=", "|"};
    for (const char* op : operators) {
        size_t n = std::strlen(op);
        if (std::strncmp(p, op, n) == 0 && (p[n] == '|' || p[n] == '!' || p[n] == '\0')) return n;
    }
    return 0;
}

// True for a stored operator-function name: an operator token, "()", "[]" or a
// form of new and delete.
bool IsOperatorName(const std::string& name) {
    if (name == "new" || name == "delete" || name == "new[]" || name == "delete[]") return true;
    if (name.empty()) return false;
    unsigned char c = static_cast<unsigned char>(name[0]);
    // The explicit zero test is needed because strchr matches the terminator too. Bytes from 0x80
    // up belong to ordinary names and are excluded first.
    return c < 0x80 && std::strchr("+-*/%^&|~!=<>,()[]", c) != nullptr && c != '\0';
}

// Appends one segment of an external name as source text.
void AppendReadableSegment(std::string& out, const std::string& segment) {
    std::string text;
    PrintSymbolName(text, segment.c_str());
    // A name that is itself a type string belongs to a conversion function, so its type is printed
    // after "operator ".
    if (IsOperatorName(segment)) out += "operator";
    else if (StartsWith(segment.c_str(), TypeStringPrefix)) out += "operator ";
    out += text;
}

// Appends the names of the record and its enclosing scopes below the global
// space, outermost first, with the separator between them (and after the last
// one when asked).
void AppendScopeNames(std::string& out, const SymbolRecord* record, char separator,
                      bool separatorAfterLast) {
    // Parents are reached from the inside out, so they are collected first and written backwards.
    // For C inside B, "+" without a last separator gives "B+C", and "|" with one gives "B|C|". A
    // null record or the global space appends nothing.
    std::vector<const SymbolRecord*> chain;
    for (const SymbolRecord* r = record; r && r->kind != SymGlobalSpace; r = r->parent)
        chain.push_back(r);
    for (size_t i = chain.size(); i-- > 0;) {
        out += chain[i]->name;
        if (i || separatorAfterLast) out += separator;
    }
}

}  // namespace

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Finds the first stop character outside brackets, or the terminator when there is none. `closers`
// is a stack of the brackets still awaited: with the stops "+$#", "A<B+C>+D" ends at the second
// plus, because the first lies between "<" and ">".
const char* ScanNameEnd(const char* text, const char* stops) {
    std::string closers;
    const char* p = text;
    while (*p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (closers.empty() && std::strchr(stops, c)) return p;
        // A high byte is taken together with the byte after it, so a second byte that happens to
        // equal a stop or bracket has no effect. If the text ends after the first byte, the
        // terminator is returned rather than stepped over.
        if (c >= 0x80) {
            if (p[1] == '\0') return p + 1;
            p += 2;
            continue;
        }
        if (c == '<') closers += '>';
        else if (c == '@') closers += '$';
        else if (!closers.empty() && c == static_cast<unsigned char>(closers.back())) closers.pop_back();
        ++p;
    }
    return p;
}

void AppendScopePath(std::string& out, const SymbolRecord* record) {
    AppendScopeNames(out, record, '+', false);
}

void TypeToExternalName(std::string& out, const TypeDesc& type, bool writeLeadingConst) {
    // Replaces whatever `out` held; callers that build a longer name pass a temporary string.
    out = TypeStringPrefix;
    AppendTypeItems(out, type, 0, false, writeLeadingConst);
}

// Leaves out a const at the top and one directly below a first pointer or reference, and returns
// whether either was there. Const, pointer, const and base "i" give "*i" and true; a leading
// volatile is dropped without being reported.
bool MakeConversionTypeName(std::string& out, const TypeDesc& type) {
    out = TypeStringPrefix;
    bool constLeftOut = false;
    size_t i = 0;
    const std::vector<TypeModifier>& mods = type.modifiers;
    if (i < mods.size() && (mods[i].kind == ModConst || mods[i].kind == ModVolatile)) {
        constLeftOut = mods[i].kind == ModConst;
        ++i;
    }
    if (i < mods.size() && (mods[i].kind == ModPointer || mods[i].kind == ModReference)) {
        out += mods[i].kind == ModPointer ? '*' : '&';
        ++i;
        if (i < mods.size() && mods[i].kind == ModConst) {
            constLeftOut = true;
            ++i;
        }
    }
    // Everything after the skipped modifiers is written exactly, so array lengths and deeper
    // consts still tell two conversion names apart.
    AppendTypeItems(out, type, i, true, true);
    return constLeftOut;
}

const char* ParseExternalTypeName(const char* text, TypeDesc& type) {
    return ParseTypeAt(text, type, 0);
}

// On success `position` moves past the closing character; on failure it stays where it was. For
// "A+B$", A is looked up in the global space, then B in A, and reading resumes after the "$".
SymbolRecord* ResolveScopePath(const char*& position) {
    SymbolRecord* current = &GlobalSpace;
    const char* p = position;
    for (;;) {
        const char* end = ScanNameEnd(p, "+$#");
        if (*end == '\0') return nullptr;
        // Paths name records by their own names, so the scope's name map is the
        // member lookup they need (no bases, no using-directives).
        current = FindChildByName(*current, std::string(p, end));
        if (!current) return nullptr;
        p = end + 1;
        // Only "+" continues the path. "$" and "#" both end it, whichever item opened it.
        if (*end != '+') {
            position = p;
            return current;
        }
    }
}

void MakeTemplateInstanceName(std::string& out, const std::string& templateName,
                              const std::vector<ExprNode>& arguments) {
    out = TemplateInstancePrefix;
    out += templateName;
    out += "`<";
    for (size_t i = 0; i < arguments.size(); ++i) {
        const ExprNode& arg = arguments[i];
        if (i) out += ',';
        if (arg.kind == NodeTypeArgument) {
            std::string typeString;
            // The leading const is kept, so a template given a const type and one given the plain
            // type are separate instances.
            TypeToExternalName(typeString, arg.type, true);
            out += typeString;
            continue;
        }
        switch (arg.type.base.word) {
        case KindBool:
        case KindChar:
        case KindUnsignedChar:
            // The value is sign-extended and the precision is only a minimum: 5 gives "C05", but
            // -1 gives "CFFFFFFFF" and an unsigned 200 gives "CFFFFFFC8". The short case widens in
            // the same way.
            AppendHex(out, "C%.2X", static_cast<uint32_t>(static_cast<int32_t>(arg.value.i8)));
            break;
        case KindShort:
        case KindUnsignedShort:
            AppendHex(out, "S%.4X", static_cast<uint32_t>(static_cast<int32_t>(arg.value.i16)));
            break;
        case KindInt:
        case KindUnsignedInt:
        case KindLong:
        case KindUnsignedLong:
            AppendHex(out, "L%.8X", arg.value.u32);
            break;
        case KindFloat: {
            uint32_t bits;
            // The name holds the bit pattern, not a rounded decimal, so every distinct pattern
            // gets its own name: 1.0 gives "F3F800000".
            std::memcpy(&bits, &arg.value.f32, sizeof bits);
            AppendHex(out, "F%.8X", bits);
            break;
        }
        case KindDouble: {
            uint64_t bits;
            std::memcpy(&bits, &arg.value.f64, sizeof bits);
            // The high half comes first, and both are padded to eight digits so that they join
            // unambiguously: 1.0 gives "D3FF0000000000000".
            AppendHex(out, "D%.8X", static_cast<uint32_t>(bits >> 32));
            AppendHex(out, "%.8X", static_cast<uint32_t>(bits));
            break;
        }
        default:
            // Enumerators and pointer constants: their own letter, the 32-bit value.
            AppendHex(out, "X%.8X", arg.value.u32);
            break;
        }
    }
    out += '>';
}

void MakeSymbolExternalName(const SymbolRecord& record, std::string& out) {
    // Names that are already encoded, such as template instances, pass through unchanged, before
    // linkage is considered.
    if (!record.name.empty() && record.name[0] == '`') {
        out = record.name;
        return;
    }
    if (record.flags & FlagCLinkage) {
        // Neither scope nor type enters a C name, so functions that share a name get the same
        // symbol.
        out = "_" + record.name;
        return;
    }
    std::string typeString;
    TypeToExternalName(typeString, record.type, true);
    out = ExternalSymbolPrefix;
    // For f inside B this gives the prefix, "B|f!" and the type string; a symbol in the global
    // space has no scope part.
    AppendScopeNames(out, record.parent, '|', true);
    out += record.name;
    out += '!';
    out += typeString;
}

const char* ConvertExternalNameToReadable(const char* name) {
    // The result lives in one static string, so the returned pointer is good only until the next
    // call, and a caller that needs two names must copy the first.
    static std::string result;
    result.clear();
    if (!name) return result.c_str();
    // Names without a backquote are returned as they stand, so a C symbol keeps its leading
    // underscore.
    if (name[0] != '`') {
        result = name;
        return result.c_str();
    }
    if (!StartsWith(name, ExternalSymbolPrefix)) {
        PrintSymbolName(result, name);
        return result.c_str();
    }
    const char* p = name + ExternalSymbolPrefixLength;
    std::string declarator;
    for (;;) {
        // Operator names are measured first, because ScanNameEnd would stop at a "|" or "!" that
        // is part of the name.
        size_t opLength = OperatorSegmentLength(p);
        const char* end = opLength ? p + opLength : ScanNameEnd(p, "|!");
        AppendReadableSegment(declarator, std::string(p, end));
        if (*end != '|') {
            p = end;
            break;
        }
        declarator += "::";
        p = end + 1;
    }
    // The type is printed around the finished declarator. When no type string follows, the
    // qualified name alone is the result.
    if (*p == '!' && StartsWith(p + 1, TypeStringPrefix)) PrintTypeName(result, p + 1, declarator.c_str());
    else result = declarator;
    return result.c_str();
}

// 1 gives 0 and 8 gives 3. Zero gives -1, and so does 0x80000000, since the search ends at 2^30.
int32_t Log2OfPowerOfTwo(uint32_t value) {
    for (int32_t n = 0; n <= 30; ++n)
        if (value == (1u << n)) return n;
    return -1;
}

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Only the end of `a` yields 0, so `a` may be a mere prefix: "ab" against "ABC" gives 0,
        // while "ABC" against "ab" gives 1.
        if (*a == '\0') return 0;
        // Only ASCII letters are folded. The comparison is signed, so bytes from 0x80 up order
        // before ASCII.
        signed char x = static_cast<signed char>(*a >= 'A' && *a <= 'Z' ? *a + 32 : *a);
        signed char y = static_cast<signed char>(*b >= 'A' && *b <= 'Z' ? *b + 32 : *b);
        if (x != y) return x < y ? -1 : 1;
    }
}

bool EqualNoCase(const char* a, const char* b) {
    // The length test rules out the prefix matches that CompareNoCase reports as 0.
    return CompareNoCase(a, b) == 0 && std::strlen(a) == std::strlen(b);
}
