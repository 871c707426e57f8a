// Decl-specifier sequences and runs of fundamental type keywords.
#include "parser/declarations/declaration_head.h"

#include "core/diagnostic_codes.h"
#include "core/param_desc.h"
#include "parser/declarations/parameter_lists.h"
#include "parser/declarations/type_names.h"
#include "preprocessor/literals.h"
#include "preprocessor/token_stream.h"

namespace {

// Reads what stands at the start of a declaration: its specifiers, its cv words and its type.
// ReadDeclSpecifierSequence peeks at each token, takes the specifier keywords itself and leaves
// the first other token to ReadTypeName, going on until a token fits neither role. Storage and
// function keywords pass through GroupClash, which lets one of them in, while const and volatile
// wait as flag bits and become type modifiers at the end. ReadFundamentalTypeSpecifiers works
// apart from that loop, folding sign and size words into one fundamental kind. Both readers store
// the error before giving tokens back, because the error is placed at a token that giving back may
// invalidate.
struct SpecifierWord {
    uint32_t bits;
    const char* keyword;
};

// The storage/function group in the order its keyword is looked for.
const SpecifierWord GroupOrder[] = {
    {SpecExplicit, "explicit"}, {SpecVirtual, "virtual"},   {SpecExtern | SpecCLinkage, "extern"},
    {SpecAuto, "auto"},         {SpecRegister, "register"}, {SpecMutable, "mutable"},
    {SpecStatic, "static"},
};

// Every specifier that a parameter or type-id may refuse, in the order the
// last one present is named.
const SpecifierWord ListedOrder[] = {
    {SpecExplicit, "explicit"}, {SpecVirtual, "virtual"},   {SpecInline, "inline"},
    {SpecAuto, "auto"},         {SpecRegister, "register"}, {SpecMutable, "mutable"},
    {SpecExtern | SpecCLinkage, "extern"}, {SpecStatic, "static"},
};

// Any overlap with an entry's bits counts, so plain extern and extern "C" both come back as
// "extern". GroupClash refuses a second group keyword, so the table order does not affect the
// readers here.
const char* GroupKeyword(uint32_t flags) {
    for (const SpecifierWord& w : GroupOrder)
        if (flags & w.bits) return w.keyword;
    return nullptr;
}

// 0 when the group specifier `bit` may be added, else 34 (the same keyword
// again) or 35 (another member, named in `second`).
uint32_t GroupClash(uint32_t flags, const std::string& keyword, std::string& second) {
    // Inline is missing from GroupOrder, so it never clashes here. With static already in `flags`,
    // "static" gives the repeated error, and "extern" gives the conflict error with `second` set
    // to "static".
    const char* given = GroupKeyword(flags);
    if (!given) return 0;
    if (keyword == given) return kRepeatedSpecifier;
    second = given;
    return kConflictingSpecifiers;
}

// Where each group specifier may stand, by the kind of the scope.
bool IsFunctionOrBlock(uint32_t scopeKind) { return scopeKind == SymVariable || scopeKind == SymBlock; }

// Indexed by the `sign` and `size` states of ReadFundamentalTypeSpecifiers, so the order must
// match the numbers assigned there. Entry 0 only fills the place of "none".
const char* const SignWords[] = {"", "signed", "unsigned"};
const char* const SizeWords[] = {"", "long", "short"};

// FundamentalKind by [size][unsigned]: size 0 none, 1 long, 2 short.
const uint32_t IntegerKinds[3][2] = {
    {KindInt, KindUnsignedInt}, {KindLong, KindUnsignedLong}, {KindShort, KindUnsignedShort}};

}  // namespace

// The loop runs on after a match, so a later entry replaces an earlier one: inline and static
// together, both in `mask`, give "static".
const char* LastSpecifierKeyword(uint32_t flags, uint32_t mask) {
    const char* last = nullptr;
    for (const SpecifierWord& w : ListedOrder)
        if (flags & mask & w.bits) last = w.keyword;
    return last;
}

ParseOutcome ReadFundamentalTypeSpecifiers(ErrorRecord& error, uint32_t* kind,
                                           std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    int sign = 0, size = 0;
    // Each token is looked at first and read once it belongs to the type; a
    // failure counts the token it failed at, left unread.
    auto fail = [&](uint32_t code, const Token& at, const char* second) {
        // The added 1 keeps the outcome positive when the very first token is refused; with
        // nothing to give back it would otherwise equal ParseParsed.
        SetErrorAtToken(error, code, at);
        if (second) error.secondText = second;
        return GiveBackTokensSince(consumed, mark) + 1;
    };
    for (;;) {
        const Token* t = PeekParserToken();
        if (!t) return ParseEnd;
        const Token& at = *t;  // valid until the stream moves
        TokenKind w = at.kind;
        int newSign = w == KwSigned ? 1 : w == KwUnsigned ? 2 : 0;
        int newSize = w == KwLong ? 1 : w == KwShort ? 2 : 0;
        if (newSign || newSize) {
            // One set of checks serves both states. "long long" is refused as a repetition, and
            // "long short" as a conflict that names "long".
            int& state = newSign ? sign : size;
            int value = newSign ? newSign : newSize;
            const char* const* words = newSign ? SignWords : SizeWords;
            if (state == value) return fail(kRepeatedSpecifier, at, nullptr);
            if (state) return fail(kConflictingSpecifiers, at, words[state]);
            state = value;
            NextParserToken(consumed);
            continue;
        }
        uint32_t k = 0;
        if (w == KwVoid) k = KindVoid;
        else if (w == KwBool) k = KindBool;
        else if (w == KwFloat) k = KindFloat;
        else if (w == KwDouble) k = KindDouble;
        // Zero stands for "none of these four", so the check relies on their kinds being nonzero.
        if (k) {
            // These types take no sign or size word, so "long double" is refused at "double" with
            // "long" as the second text. When both were given, the sign word is named.
            if (sign || size)
                return fail(kSpecifierNotForType, at, sign ? SignWords[sign] : SizeWords[size]);
            NextParserToken(consumed);
            *kind = k;
            return ParseParsed;
        }
        if (w == KwChar) {
            // A sign is allowed before char but a size is not. Only unsigned changes the kind;
            // "signed char" and "char" both give KindChar.
            if (size) return fail(kSpecifierNotForType, at, SizeWords[size]);
            NextParserToken(consumed);
            *kind = sign == 2 ? KindUnsignedChar : KindChar;
            return ParseParsed;
        }
        // After a sign or size word "int" is optional: "unsigned short x" has sign 2 and size 2,
        // leaves x unread and gives IntegerKinds[2][1], KindUnsignedShort.
        if (w == KwInt) NextParserToken(consumed);
        else if (!sign && !size) return fail(kUnexpectedToken, at, nullptr);
        *kind = IntegerKinds[size][sign == 2 ? 1 : 0];
        return ParseParsed;
    }
}

namespace {

// The keywords the loop below takes itself; every other token starts the type.
bool IsSpecifierKeyword(TokenKind k) {
    // Keep this list in step with the branches of ReadDeclSpecifierSequence. A keyword listed
    // without a branch would be swallowed silently, and a branch for an unlisted keyword would
    // never be reached.
    switch (k) {
    case KwExplicit:
    case KwVirtual:
    case KwMutable:
    case KwExtern:
    case KwAuto:
    case KwRegister:
    case KwStatic:
    case KwInline:
    case KwConst:
    case KwVolatile:
        return true;
    default:
        return false;
    }
}

}  // namespace

ParseOutcome ReadDeclSpecifierSequence(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                                       uint32_t& flags, std::vector<Token>& consumed,
                                       uint8_t emptyListFlag, const char* className,
                                       uint8_t parameterFlag) {
    size_t mark = consumed.size();
    type.modifiers.clear();
    type.templateArgs.clear();
    type.category = CategoryNone;
    type.base.word = 0;  // no stale base word survives into the new type
    flags = 0;
    // A null scope counts as the global space, so extern and extern "C" are accepted there.
    uint32_t scopeKind = scope ? scope->kind : static_cast<uint32_t>(SymGlobalSpace);
    ParseOutcome extra = 0;
    uint32_t code = 0;
    std::string second;
    size_t at = 0;  // index in `consumed` of the token an error is reported at
    for (;;) {
        const Token* next = PeekParserToken();
        if (!next) break;
        if (!IsSpecifierKeyword(next->kind)) {
            // the type specifier, left unread until ReadTypeName reads it
            size_t typeMark = consumed.size();
            // Only one type is read, so in "int x" the x ends the sequence and stays for the
            // declarator.
            if (type.category != CategoryNone) break;
            ParseOutcome r = ReadTypeName(scope, error, type, consumed, className);
            if (r < 0) return r;
            if (r > 0) {
                // Each specifier taken sets a flag, so zero flags means none was read and the
                // input may not be a declaration at all; `r` keeps the outcome positive. Otherwise
                // the sequence ends with no type, and the caller decides from the category.
                if (IsFunctionOrBlock(scopeKind) && flags == 0) {
                    extra = r;
                    return GiveBackTokensSince(consumed, mark) + extra;
                }
                break;
            }
            if (type.category == CategoryRecord && type.modifiers.empty()) {
                // A trial read with its own error record and list: when no parameter list follows,
                // as in "Foo x", its complaint is dropped and the type stands.
                ErrorRecord listError;
                std::vector<ParamDesc> parameters;
                uint8_t constFlag = 0;
                ParseOutcome p = ReadParameterList(scope, listError, parameters, consumed,
                                                   constFlag, emptyListFlag);
                if (p < 0) {
                    AssignErrorRecord(error, listError);
                    return p;
                }
                if (p == 0) {
                    // The class name was a constructor's: leave it to the declarator.
                    GiveBackTokensSince(consumed, typeMark);
                    type.category = CategoryNone;
                    type.base.word = 0;
                    break;
                }
            }
            // Specifiers may also follow the type, as in "int const".
            continue;
        }
        Token* t = NextParserToken(consumed);
        at = consumed.size() - 1;
        const std::string& w = t->text;  // valid until `consumed` changes
        TokenKind k = t->kind;
        if (k == KwExplicit) {
            if (!(code = GroupClash(flags, w, second))) flags |= SpecExplicit;
        } else if (k == KwVirtual || k == KwMutable) {
            // Scope is checked before clashes, so outside a class the scope error wins.
            if (scopeKind != SymClass) code = kOnlyForMembers;
            else if (!(code = GroupClash(flags, w, second)))
                flags |= k == KwVirtual ? SpecVirtual : SpecMutable;
        } else if (k == KwExtern) {
            if (scopeKind != SymGlobalSpace && scopeKind != SymNamespace)
                code = kOnlyAtNamespaceScope;
            else if (!(code = GroupClash(flags, w, second))) {
                // Looks one token ahead for a linkage string. This read changes `consumed`, so `w`
                // and `t` must not be used after it.
                Token* literal = NextParserToken(consumed);
                if (!literal) {
                    flags |= SpecExtern;
                    break;
                }
                ErrorRecord literalError;
                int32_t linkage = IsCLinkageString(literal->text, literalError);
                if (linkage == 1) {
                    // SpecCLinkage is set alone, without SpecExtern. Elsewhere than the global
                    // space the error moves to the literal.
                    if (scopeKind == SymGlobalSpace) flags |= SpecCLinkage;
                    else {
                        at = consumed.size() - 1;
                        code = kExternCOutsideGlobal;
                    }
                } else if (linkage == 0) {
                    flags |= SpecExtern;
                    // Returns just the token read ahead; "extern" stays consumed and `at` still
                    // points to it.
                    GiveBackTokensSince(consumed, consumed.size() - 1);
                } else {
                    AssignErrorRecord(error, literalError);
                    error.file = literal->file;
                    error.line = static_cast<uint32_t>(literal->line);
                    error.column = static_cast<uint32_t>(literal->column);
                    return GiveBackTokensSince(consumed, mark);
                }
            }
        } else if (k == KwAuto || k == KwRegister) {
            if (!IsFunctionOrBlock(scopeKind) && !parameterFlag) code = kOnlyForLocals;
            else if (!(code = GroupClash(flags, w, second)))
                flags |= k == KwAuto ? SpecAuto : SpecRegister;
        } else if (k == KwStatic) {
            if (!(code = GroupClash(flags, w, second))) flags |= SpecStatic;
        } else if (k == KwInline) {
            // Inline may join any group specifier; only its repetition is refused.
            if (flags & SpecInline) code = kRepeatedSpecifier;
            else flags |= SpecInline;
        } else if (k == KwConst || k == KwVolatile) {
            bool isConst = k == KwConst;
            uint32_t same = isConst ? SpecConst : SpecVolatile;
            uint32_t other = isConst ? SpecVolatile : SpecConst;
            // Const and volatile exclude each other here, so at most one cv bit reaches the loop
            // after the sequence.
            if (flags & same) code = kRepeatedSpecifier;
            else if (flags & other) {
                code = kConflictingSpecifiers;
                second = isConst ? "volatile" : "const";
            } else flags |= same;
        }
        if (code) {
            SetErrorAtToken(error, code, consumed[at]);
            if (!second.empty()) error.secondText = second;
            return GiveBackTokensSince(consumed, mark);
        }
    }
    static const uint32_t CvBits[2] = {SpecConst, SpecVolatile};
    for (uint32_t bit : CvBits) {
        if (!(flags & bit)) continue;
        type.modifiers.insert(type.modifiers.begin(),
                              TypeModifier(bit == SpecConst ? ModConst : ModVolatile));
        // A cv word without a type implies int, so "const x" gives const int. With neither, the
        // category stays CategoryNone.
        if (type.category == CategoryNone) {
            type.category = CategoryFundamental;
            type.base.word = KindInt;
        }
        flags &= ~bit;
    }
    return ParseParsed;
}
