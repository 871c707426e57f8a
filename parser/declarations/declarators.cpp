// Declarators and checked declarators.
#include "parser/declarations/declarators.h"

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/internal_names.h"
#include "core/name_lookup.h"
#include "core/param_desc.h"
#include "core/qualified_names.h"
#include "core/templates.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/parameter_lists.h"
#include "parser/declarations/storage_offsets.h"
#include "preprocessor/token_stream.h"

namespace {

bool IsCv(uint32_t kind) { return kind == ModConst || kind == ModVolatile; }
// Answers "volatile" for anything that is not ModConst, so callers test with IsCv first.
const char* CvKeyword(uint32_t kind) { return kind == ModConst ? "const" : "volatile"; }

// Places a stored error at the last token delivered.
void PlaceAtCurrentToken(ErrorRecord& error) {
    // Only the position is written: the code and the texts that ValidateModifierChain stored stay
    // as they are.
    error.file = CurrentTokenPosition.file;
    error.line = static_cast<uint32_t>(CurrentTokenPosition.line);
    error.column = static_cast<uint32_t>(CurrentTokenPosition.column);
}

// A stored error with its code at the last token delivered; no texts.
ParseOutcome WrongAtCurrentToken(ErrorRecord& error, uint32_t code) {
    SetErrorAtPosition(error, code, CurrentTokenPosition);
    return ParseWrong;
}

// Reads the next token without consuming it; false at end of input.
bool PeekToken(Token& out) {
    // The token goes through `out` and not through a consumed list, so a later give-back does not
    // return it a second time.
    if (!ReadTokenInto(out)) return false;
    UnreadTokens(1, &out);
    return true;
}

// The chain rule for modifier i followed by modifier n: 0 valid, else the code
// with its texts in `error`.
uint32_t PairRule(const TypeModifier& m, const TypeModifier& n, ErrorRecord& error) {
    // The list runs from the name outwards: `a` is what the entity is and `b` is what that is made
    // of. `int &*p` has the entries pointer, reference, and is refused as a pointer to a
    // reference.
    uint32_t a = m.kind, b = n.kind;
    switch (a) {
    case ModPointer:
        return b == ModReference  ? kPointerToReference
               : b == ModBitField ? kPointerToBitField
                                  : kNoError;
    case ModReference:
        return b == ModReference     ? kReferenceToReference
               : b == ModFunction    ? kReferenceToFunction
               : b == ModBitField    ? kReferenceToBitField
               : b == ModClassMember ? kReferenceToMember
                                     : kNoError;
    case ModConst:
    case ModVolatile: {
        // cv before a pointer entry is valid: `int *const p` has the entries const, pointer.
        uint32_t code = 0;
        if (b == ModReference) code = kSpecifierOnReference;
        else if (b == a) code = kRepeatedSpecifier;
        else if (IsCv(b)) {
            // The list reverses the prefix, so `b` was written first: `* const volatile p` reports
            // "const" and then "volatile". Returning here keeps the assignment after the chain
            // from overwriting the first text.
            error.firstText = CvKeyword(b);
            error.secondText = CvKeyword(a);
            return kConflictingSpecifiers;
        } else if (b == ModFunction) code = kSpecifierOnFunction;
        else if (b == ModArray) code = kSpecifierOnArray;
        else if (b == ModBitField) code = kSpecifierOnBitField;
        else if (b == ModClassMember) code = kSpecifierOnMember;
        if (code) error.firstText = CvKeyword(a);
        return code;
    }
    case ModFunction:
        return b == ModFunction      ? kFunctionReturnType
               : b == ModArray       ? kArrayReturnType
               : b == ModClassMember ? kMemberReturnType
                                     : kNoError;
    case ModArray:
        // Only the outermost bound may be left out. `a[][3]` passes because the second entry has a
        // size; `a[3][]` is refused because the second entry has none.
        if (b == ModArray)
            return n.argument.number == UnknownArrayBound ? kInnerArrayWithoutSize : kNoError;
        return b == ModReference     ? kArrayOfReferences
               : b == ModFunction    ? kArrayOfFunctions
               : b == ModClassMember ? kArrayOfMembers
                                     : kNoError;
    // cv may follow a bit field because the specifiers' own const or volatile ends up behind it;
    // FinalChecks then swaps the two.
    case ModBitField:
        return IsCv(b) ? kNoError : kBadBitFieldType;
    default:
        return 0;
    }
}

// The class a trailing const or a constructor name refers to: the class of
// the local type's last entry when that is a class-member entry.
SymbolRecord* LastMemberClass(const TypeDesc& local) {
    if (local.modifiers.empty() || local.modifiers.back().kind != ModClassMember) return nullptr;
    return local.modifiers.back().argument.record;
}

// State of one ReadDeclarator call.
struct DeclaratorRead {
    // Zero reads an abstract declarator: no declared name is looked up and "~" is refused.
    uint8_t nameFlag;
    // Zero leaves arrays, bit fields and parameter lists to the calling level, unless this level
    // has a calling convention waiting for its list.
    uint8_t suffixFlag;
    SymbolRecord* scope;
    ErrorRecord& error;
    TypeDesc& type;
    // Points to a scratch token when the caller passed none, so the steps write through it without
    // a test.
    Token* nameToken;
    std::vector<Token>& consumed;
    uint8_t emptyListFlag;
    uint8_t& operatorName;
    ExprNode* firstBound;
    SymbolRecord* classScope;
    uint8_t templateArgs;

    // Length of `consumed` on entry; a failed read gives back everything after it.
    size_t mark = 0;
    // Number of entries the caller's type held on entry; what exceeds it on failure was inserted
    // here and is erased.
    size_t startLength = 0;
    TypeDesc local;               // the inner declarators' and the suffix's entries
    std::vector<ModifierKind> prefix;  // cv, "*" and "&" in reading order
    uint32_t pendingConvention = 0;
    Token conventionToken;
    ParseOutcome subCount = 0;    // the failing sub-reader's count
    // The class that qualifies the declared name (C::f, not a pointer to
    // member): its parameter list is read in its scope.
    SymbolRecord* nameClass = nullptr;
};

// The result of one step: go on, or leave with an outcome (failed: give back).
struct Step {
    bool leave = false;
    bool failed = false;
    ParseOutcome outcome = 0;
};
Step GoOn() { return Step{}; }
Step Leave(ParseOutcome r) { return Step{true, false, r}; }
// The outcome stays 0 because ReadDeclarator replaces it with the number of tokens it gives back
// plus `count`.
Step Fail(DeclaratorRead& d, ParseOutcome count) {
    d.subCount = count;
    return Step{true, true, 0};
}

// The inner call gets `d.local` as its type, so its entries land in front of those collected here,
// and the caller's type is not touched by it.
ParseOutcome ReadDeclaratorRest(DeclaratorRead& d, uint8_t suffixFlag, SymbolRecord* classScope) {
    return ReadDeclarator(d.nameFlag, suffixFlag, d.scope, d.error, d.local, d.nameToken,
                          d.consumed, d.emptyListFlag, d.operatorName, d.firstBound, classScope,
                          d.templateArgs);
}

// A calling convention keyword (already consumed): the rest of the declarator
// is read into the local type and a parameter list must follow.
Step ReadAfterConvention(DeclaratorRead& d, const Token& keyword) {
    d.pendingConvention = keyword.kind == KwStdcall ? CallStdcall : CallCdecl;
    d.conventionToken = keyword;
    // The suffix is switched off for the inner call, so the parameter list after the name comes
    // back to this level, where ReadSuffix can give it the pending convention.
    ParseOutcome r = ReadDeclaratorRest(d, 0, nullptr);
    if (r < 0) return Leave(r);
    if (r > 0) return Fail(d, r);
    return GoOn();
}

// A declared name (no qualifier before it): an operator-function name or an
// identifier, with template arguments when asked for.
Step ReadDeclaredName(DeclaratorRead& d) {
    // A result of 1 means that no operator name stands here, and an identifier is tried instead;
    // other nonzero results leave or fail.
    ParseOutcome r = ReadOperatorFunctionName(d.consumed, d.error, d.scope, *d.nameToken);
    if (r == 0) {
        d.operatorName = 1;
    } else if (r == 1) {
        SymbolRecord* found = nullptr;
        const EnumeratorEntry* enumerator = nullptr;
        r = ReadNameAndLookup(nullptr, LookupMembers, nullptr, d.error, *d.nameToken, d.consumed,
                              &found, &enumerator, nullptr, nullptr);
        if (r < 0) return Leave(r);
        if (r > 0) return Fail(d, r);
    } else {
        if (r < 0) return Leave(r);
        return Fail(d, r);
    }
    if (d.templateArgs) {
        // The list is optional: a positive result keeps the plain name. A record of its own keeps
        // anything stored by that attempt out of `d.error`, and it is copied over only for a
        // negative outcome.
        ErrorRecord listError;
        std::vector<ExprNode> arguments;
        ParseOutcome a = ParseTemplateArgumentList(d.scope, listError, d.consumed, arguments);
        if (a < 0) {
            AssignErrorRecord(d.error, listError);
            return Leave(a);
        }
        if (a == 0) {
            std::string instanceName;
            MakeTemplateInstanceName(instanceName, d.nameToken->text, arguments);
            SetTokenText(*d.nameToken, instanceName);
        }
    }
    return GoOn();
}

// "(" already consumed: an inner declarator in parentheses, a calling convention
// moved before the "(", or (abstract) the start of a parameter list.
Step ReadParenthesised(DeclaratorRead& d) {
    size_t parenIndex = d.consumed.size() - 1;
    // Copied, because the vector may move its elements when more tokens are added.
    Token paren = d.consumed[parenIndex];
    Token next;
    if (!ReadTokenInto(next)) return Leave(ParseEnd);
    if (next.kind == KwStdcall || next.kind == KwCdecl) {
        Token after;
        bool haveAfter = ReadTokenInto(after);
        if (haveAfter && after.kind == PunctStar) {
            // "( _stdcall *" reads as "_stdcall ( *": the convention takes the
            // "(" place and the "(" and "*" are read again.
            Token again[2] = {paren, after};
            UnreadTokens(2, again);
            // One token is still taken from the stream and one is still recorded for it, so a
            // later give-back returns the right number, in the new order.
            d.consumed[parenIndex] = next;
            return ReadAfterConvention(d, next);
        }
        if (haveAfter) {
            Token both[2] = {next, after};
            UnreadTokens(2, both);
        } else {
            UnreadTokens(1, &next);
        }
    } else {
        UnreadTokens(1, &next);
    }
    // Tells an empty reading from a real inner declarator. In abstract mode `()` and `(int)` take
    // nothing here, so their parenthesis must open a parameter list, while `(*)` takes a token.
    size_t before = d.consumed.size();
    uint8_t saveEmpty = d.emptyListFlag;
    d.emptyListFlag = 1;
    // The suffix inside the parentheses binds before the one after them. For `(*f[3])(int)` the
    // inner call leaves array 3, pointer in `d.local`, and the outer suffix adds the function: an
    // array of three pointers to functions.
    ParseOutcome r = ReadDeclaratorRest(d, 1, d.classScope);
    d.emptyListFlag = saveEmpty;
    if (r < 0) return Leave(r);
    bool readNothing = r == 0 && d.consumed.size() == before;
    if (readNothing) {
        SetErrorAtToken(d.error, kUnexpectedToken, paren);
        r = 0;
    } else if (r == 0) {
        Token* close = NextParserToken(d.consumed);
        if (!close) return Leave(ParseEnd);
        if (close->kind != PunctCloseParen) {
            SetErrorAtToken(d.error, kExpectedOtherToken, *close);
            d.error.secondText = ")";
            return Fail(d, 0);
        }
        return GoOn();
    }
    // With a name wanted, the parenthesis cannot be a parameter list, so the attempt fails with
    // the inner reader's count.
    if (d.nameFlag) return Fail(d, r);
    // An abstract declarator: the "(" begins a parameter list.
    GiveBackTokensSince(d.consumed, parenIndex);
    return GoOn();
}

// The prefix: cv, "*", "&", conventions, "~name", "(", qualifiers and the name.
Step ReadPrefix(DeclaratorRead& d) {
    // Only cv, "*" and "&" keep the loop going; another token ends the prefix through one of the
    // returns below.
    for (;;) {
        Token* t = NextParserToken(d.consumed);
        if (!t) return Leave(ParseEnd);
        TokenKind w = t->kind;
        static const TokenKind PrefixWords[] = {PunctStar, PunctAmp, KwConst, KwVolatile};
        uint32_t kind = 0;  // the ModifierKind values 0..3, in PrefixWords order
        while (kind < 4 && w != PrefixWords[kind]) ++kind;
        if (kind < 4) {
            // The table index is the modifier kind itself, so PrefixWords and the enumeration must
            // keep the same order: "&" is found at index 1 and is stored as kind 1.
            d.prefix.push_back(static_cast<ModifierKind>(kind));
            continue;
        }
        if (w == KwStdcall || w == KwCdecl) {
            Token keyword = *t;
            return ReadAfterConvention(d, keyword);
        }
        if (w == PunctTilde) {
            if (!d.nameFlag) {
                SetErrorAtToken(d.error, kUnexpectedToken, *t);
                return Fail(d, 0);
            }
            SymbolRecord* found = nullptr;
            const EnumeratorEntry* enumerator = nullptr;
            ParseOutcome r = ReadNameAndLookup(nullptr, LookupMembers, nullptr, d.error,
                                               *d.nameToken, d.consumed, &found, &enumerator,
                                               nullptr, nullptr);
            if (r < 0) return Leave(r);
            if (r > 0) return Fail(d, r);
            // The tilde becomes part of the name's text. ReadCheckedDeclarator recognises a
            // destructor by this first character.
            SetTokenText(*d.nameToken, "~" + d.nameToken->text);
            return GoOn();
        }
        if (w == PunctOpenParen) return ReadParenthesised(d);

        size_t nameIndex = d.consumed.size() - 1;
        // The token is returned so that the qualified-name reader starts on it; whatever that
        // reader takes begins at `nameIndex` again.
        GiveBackTokensSince(d.consumed, nameIndex);
        SymbolRecord* qualifier = ParseQualifiedName(d.consumed, d.scope);
        if (qualifier && qualifier->kind != SymClass) {
            const Token& first = d.consumed[nameIndex];
            SetErrorAtToken(d.error, kNotAClass, first);
            d.error.firstText = qualifier->name;
            d.error.relatedSymbol = qualifier;
            return Fail(d, 0);
        }
        if (qualifier) {
            Token next;
            if (!PeekToken(next)) return Leave(ParseEnd);
            TypeModifier member(ModClassMember);
            member.argument.record = qualifier;
            // The member entry goes in before the rest is read, because the inner call puts its
            // entries in front of it. `C::*p` becomes pointer, member C. For `C::f(int)` the inner
            // call adds nothing and this level's suffix follows: member C, function.
            d.local.modifiers.insert(d.local.modifiers.begin(), member);
            if (next.kind != PunctStar) d.nameClass = qualifier;
            ParseOutcome r = ReadDeclaratorRest(d, next.kind == PunctStar ? 1 : 0, d.classScope);
            if (r < 0) return Leave(r);
            if (r > 0) return Fail(d, r);
            return GoOn();
        }
        if (!d.nameFlag) return GoOn();
        return ReadDeclaredName(d);
    }
}

// A new-expression's first bound, after an abstract prefix.
Step ReadFirstBound(DeclaratorRead& d) {
    // A bound that is read goes to `*d.firstBound` and adds no entry, so `[n][3]` leaves only the
    // 3 in the type. An empty `[]` adds an array entry with an unknown bound.
    Token open;
    if (!PeekToken(open)) return Leave(ParseEnd);
    if (open.kind != PunctOpenBracket) return GoOn();
    NextParserToken(d.consumed);
    Token* t = NextParserToken(d.consumed);
    if (!t) return Leave(ParseEnd);
    if (t->kind == PunctCloseBracket) {
        d.local.modifiers.emplace_back(ModArray, static_cast<uint32_t>(UnknownArrayBound));
        return GoOn();
    }
    // The token after "[" was taken only to test for "]"; the bound reader needs it as its first
    // token.
    GiveBackTokensSince(d.consumed, d.consumed.size() - 1);
    ParseOutcome r = ReadFirstArrayBound(d.scope, d.error, *d.firstBound, d.consumed);
    if (r < 0) return Leave(r);
    if (r > 0) return Fail(d, r);
    if (!(t = NextParserToken(d.consumed))) return Leave(ParseEnd);
    if (t->kind != PunctCloseBracket) {
        SetErrorAtToken(d.error, kExpectedOtherToken, *t);
        d.error.secondText = "]";
        return Fail(d, 0);
    }
    return GoOn();
}

// Whether the declared entity, as far as it has been read, would be larger
// than any object may be. Only the outermost declarator knows the whole type.
bool EntityTooLarge(const DeclaratorRead& d) {
    // Inner declarators are read into a local type without a base, so the size cannot be known
    // there and the test is left to the outer level.
    if (d.type.category == CategoryNone) return false;
    // A class not laid out yet (a template instance completed on first need)
    // has no size to measure here; its objects are measured when placed.
    if (d.type.category == CategoryRecord && (!d.type.base.record || d.type.base.record->address < 0))
        return false;
    // Builds a copy in the order PutEntriesInFront will use, since the suffix may still grow.
    // `char *a[4]` is measured as array 4, pointer.
    TypeDesc whole;
    whole.category = d.type.category;
    whole.base = d.type.base;
    whole.modifiers = d.local.modifiers;
    for (auto k = d.prefix.rbegin(); k != d.prefix.rend(); ++k) whole.modifiers.emplace_back(*k);
    whole.modifiers.insert(whole.modifiers.end(), d.type.modifiers.begin(), d.type.modifiers.end());
    return WideSizeOfType(whole) > ObjectSizeLimit;
}

// Arrays, a bit field and parameter lists after the name.
Step ReadSuffix(DeclaratorRead& d) {
    // Only a bracket that directly follows the prefix is the new-expression's first bound. After
    // inner entries or a convention it is an ordinary array bound, read by the loop below.
    if (d.suffixFlag && !d.pendingConvention && d.firstBound && d.local.modifiers.empty()) {
        Step s = ReadFirstBound(d);
        if (s.leave) return s;
    }
    bool constructorName = false;
    if (d.suffixFlag || d.pendingConvention) {
        SymbolRecord* cls = LastMemberClass(d.local);
        if (!cls) cls = d.classScope;
        // True for constructor and destructor names alike, since the tilde is ignored. The class
        // is the qualifier in `C::C`, or else the class scope the caller passed.
        constructorName = d.nameFlag && cls && cls->kind == SymClass &&
                          NamesMatchIgnoringTilde(d.nameToken->text, cls->name);
    }
    for (;;) {
        int32_t count = 0;
        uint8_t open = 0;
        size_t boundMark = d.consumed.size();
        // For this reader and the bit-field reader, 0 means something was taken, 1 that nothing of
        // the kind stands here, and more is a failure. Entries are appended in source order:
        // `a[2][3]` gives array 2, array 3.
        ParseOutcome r = ReadArrayDeclarator(d.error, d.scope, count, open, d.consumed);
        if (r < 0) return Leave(r);
        if (r > 1) return Fail(d, r);
        if (r == 0) {
            d.local.modifiers.emplace_back(
                ModArray, static_cast<uint32_t>(open ? UnknownArrayBound : count));
            // Tested after each known bound, so the error lands on the bound that takes the object
            // over the limit.
            if (!open && EntityTooLarge(d)) {
                // 12 at the bound: the object would pass the size limit.
                const Token& bound = d.consumed[boundMark + 1];
                SetErrorAt(d.error, kBadArraySize, bound.file, static_cast<uint32_t>(bound.line),
                           static_cast<uint32_t>(bound.column));
                d.error.relatedSymbol = nullptr;
                d.error.number = static_cast<uint32_t>(count);
                return Fail(d, 0);
            }
            continue;
        }
        int32_t width = 0;
        r = ReadBitFieldWidth(d.consumed, d.scope, d.error, width);
        if (r < 0) return Leave(r);
        if (r > 1) return Fail(d, r);
        if (r == 0) {
            d.local.modifiers.emplace_back(ModBitField, static_cast<uint32_t>(width));
            continue;
        }
        std::vector<ParamDesc> parameters;
        uint8_t constFlag = 0;
        r = ReadParameterList(d.nameClass ? d.nameClass : d.scope, d.error, parameters, d.consumed, constFlag,
                              d.pendingConvention ? 1 : d.emptyListFlag);
        if (r < 0) return Leave(r);
        // A convention keyword promises a function. Without a list the error is placed at the
        // keyword, which may lie well before the current token.
        if (r == 1 && d.pendingConvention) {
            SetErrorAtToken(d.error, kOnlyForFunctions, d.conventionToken);
            return Leave(ParseWrong);
        }
        // Other positive results end the suffix without failing, and the next token is left for
        // the caller to judge.
        if (r > 0) return GoOn();
        uint32_t argument = d.pendingConvention ? d.pendingConvention : CallCdecl;
        // A stdcall function removes its own arguments from the stack, which it cannot do when
        // their number varies from call to call.
        if (argument == CallStdcall && !parameters.empty() &&
            parameters.back().name == EllipsisParamName)
            return Leave(WrongAtCurrentToken(d.error, kStdcallEllipsis));
        if (constFlag) {
            // Const needs a class. `C::f() const` finds C in the last entry, and `f() const`
            // inside a class body takes the scope because there are no entries. `(*p)() const` has
            // a pointer as its last entry and is refused.
            SymbolRecord* cls = LastMemberClass(d.local);
            if (!cls) cls = d.local.modifiers.empty() ? d.scope : nullptr;
            if (!cls || cls->kind != SymClass)
                return Leave(WrongAtCurrentToken(d.error, kConstNonMemberFunction));
            argument |= ConstMemberFunctionBit;
        }
        TypeModifier function(ModFunction, argument);
        function.parameters = std::move(parameters);
        d.local.modifiers.push_back(std::move(function));
        // The convention belongs to the first list only. A second list, as in `f()()`, is still
        // read here and refused later as a function returning a function.
        d.pendingConvention = 0;
        // Another round would read the ":" that opens a constructor's initialiser list as the
        // start of a bit field.
        if (constructorName) return GoOn();
    }
}

// Puts this declarator's entries in front of the type's list in one pass: the
// inner declarators' and the suffix's entries, then the prefix, the last prefix
// token first (a long prefix costs time in proportion to its length).
void PutEntriesInFront(DeclaratorRead& d) {
    // For `int *(*p)[3]` the local entries are pointer, array 3 and the prefix is one pointer. The
    // result is pointer, array 3, pointer: p points to an array of three pointers.
    std::vector<TypeModifier>& list = d.type.modifiers;
    std::vector<TypeModifier> combined;
    combined.reserve(d.local.modifiers.size() + d.prefix.size() + list.size());
    for (TypeModifier& m : d.local.modifiers) combined.push_back(std::move(m));
    for (auto k = d.prefix.rbegin(); k != d.prefix.rend(); ++k) combined.emplace_back(*k);
    for (TypeModifier& m : list) combined.push_back(std::move(m));
    list.swap(combined);
}

// The checks on the whole list once this declarator's entries are in place.
ParseOutcome FinalChecks(TypeDesc& type, ErrorRecord& error) {
    std::vector<TypeModifier>& m = type.modifiers;
    size_t n = m.size();
    if (n == 0) return ParseParsed;
    // Moves the bit field behind the specifiers' cv: `const int x : 3` arrives as bit field, const
    // and leaves as const, bit field.
    if (n >= 2 && IsCv(m[n - 1].kind) && m[n - 2].kind == ModBitField) std::swap(m[n - 1], m[n - 2]);
    // The entry applied directly to the base type, looking past one trailing cv. The base type
    // rules below depend on this entry alone.
    const TypeModifier& e = (IsCv(m[n - 1].kind) && n >= 2) ? m[n - 2] : m[n - 1];
    // A type with no base yet passes, as happens for inner declarators; the outer level tests it
    // again with the base in place.
    if (e.kind == ModBitField && type.category != CategoryNone &&
        !(type.category == CategoryFundamental &&
          (type.base.word == KindInt || type.base.word == KindUnsignedInt)))
        return WrongAtCurrentToken(error, kBadBitFieldType);
    if (e.kind == ModFunction && type.category == CategoryRecord && type.base.record &&
        type.base.record->kind == SymClass && type.base.record->state == StateDefined) {
        SymbolRecord* cls = type.base.record;
        auto pending = ClassesBeingDefined.find(cls);
        if (pending != ClassesBeingDefined.end()) {
            // Whether the class is abstract is not settled while its body is still being read, so
            // the place is noted under the class instead of being judged now.
            pending->second.push_back(CurrentTokenPosition);
        } else if (cls->flags & FlagAbstract) {
            WrongAtCurrentToken(error, kAbstractReturnType);
            error.firstText = cls->name;
            return ParseWrong;
        }
    }
    // Only the entry next to void counts: `void *a[3]` passes because that entry is a pointer,
    // while `void a[3]` is refused.
    if (type.category == CategoryFundamental && type.base.word == KindVoid) {
        if (e.kind == ModReference) return WrongAtCurrentToken(error, kReferenceToVoid);
        if (e.kind == ModArray) return WrongAtCurrentToken(error, kArrayOfVoid);
    }
    return ParseParsed;
}

}  // namespace

bool ValidateModifierChain(const std::vector<TypeModifier>& modifiers, ErrorRecord& error) {
    for (size_t i = 0; i + 1 < modifiers.size(); ++i) {
        size_t next = i + 1;
        // In `int &C::*p` the entries are pointer, member C, reference. Skipping the member
        // compares pointer with reference, so this is refused just as a plain pointer to a
        // reference is.
        if (modifiers[i].kind == ModPointer && modifiers[next].kind == ModClassMember) {
            // A pointer to member: what follows the member entry meets the pointer rules.
            if (++next >= modifiers.size()) return true;
        }
        // PairRule fills only the texts its rule needs, so those of an earlier error must not show
        // through. This clears them even when the pair turns out valid.
        error.firstText.clear();
        error.secondText.clear();
        error.relatedSymbol = nullptr;
        uint32_t code = PairRule(modifiers[i], modifiers[next], error);
        if (code) {
            error.code = code;
            return false;
        }
    }
    return true;
}

// Collects everything in local lists and changes `type` only in PutEntriesInFront. A positive
// result means tokens and type were put back; a negative one leaves the tokens consumed, and after
// FinalChecks also the entries in place.
ParseOutcome ReadDeclarator(uint8_t nameFlag, uint8_t suffixFlag, SymbolRecord* scope,
                            ErrorRecord& error, TypeDesc& type, Token* nameToken,
                            std::vector<Token>& consumed, uint8_t emptyListFlag,
                            uint8_t& operatorName, ExprNode* firstBound, SymbolRecord* classScope,
                            uint8_t templateArgs) {
    // Parentheses, qualifiers and calling conventions each add a level of recursion. When the
    // guard is set, the result is the one used for end of input.
    if (NestingGuard()) return ParseEnd;
    Token scratchName;
    // The values are matched to the fields by position, so a field added or moved in
    // DeclaratorRead must be followed here. `nameClass` is left to its default.
    DeclaratorRead d{nameFlag, suffixFlag, scope, error, type, nameToken ? nameToken : &scratchName,
                     consumed, emptyListFlag, operatorName, firstBound, classScope, templateArgs,
                     0, 0, TypeDesc(), {}, 0, Token(), 0};
    d.mark = consumed.size();
    d.startLength = type.modifiers.size();
    // Cleared before the prefix is read, because inner calls share this flag and the one that
    // reads the name sets it.
    operatorName = 0;

    Step s = ReadPrefix(d);
    // A pending convention brings the suffix in even when the caller switched it off, as the
    // parameter list belongs to that keyword.
    if (!s.leave && (suffixFlag || d.pendingConvention)) s = ReadSuffix(d);
    if (!s.leave) {
        PutEntriesInFront(d);
        if (!ValidateModifierChain(type.modifiers, error)) {
            PlaceAtCurrentToken(error);
            s = Fail(d, 0);
        } else {
            return FinalChecks(type, error);
        }
    }
    if (!s.failed) return s.outcome;
    // Zero when a step failed before the entries were put in place. After a refused chain it is
    // the number just added: 1 entry on entry and 3 now means 2 are erased from the front.
    size_t inserted = type.modifiers.size() - d.startLength;
    type.modifiers.erase(type.modifiers.begin(),
                         type.modifiers.begin() + static_cast<std::ptrdiff_t>(inserted));
    // The sub-reader's tokens were already returned by it, so its count is added to those returned
    // here.
    return GiveBackTokensSince(consumed, d.mark) + d.subCount;
}

namespace {

// A stored error at the name token with the name as first text: -2.
ParseOutcome WrongAtName(ErrorRecord& error, uint32_t code, const Token& name) {
    SetErrorAtToken(error, code, name);
    return ParseWrong;
}

// The rules of a variable's type (DeclaresVariable).
ParseOutcome CheckVariableType(const TypeDesc& type, const Token& name, ErrorRecord& error,
                               uint8_t voidFlag, uint8_t incompleteFlag) {
    if (!incompleteFlag) {
        SymbolRecord* cls = nullptr;
        bool undefined = IsClassObjectType(type, &cls);
        if (!undefined) {
            cls = GetClassOfType(type);
            // Also refuses a class whose body is still open: in `class C { C c; };` the size of C
            // is not known when `c` is read.
            undefined = cls && ClassesBeingDefined.count(cls) != 0;
        }
        if (undefined) {
            WrongAtName(error, kUndefinedClass, name);
            error.secondText = cls ? cls->name : std::string();
            return ParseWrong;
        }
    }
    if (!voidFlag && GetBasicTypeCode(type) == KindVoid)
        return WrongAtName(error, kVoidVariable, name);
    // The abstract-class rule is waived by either flag, while the void rule above looks at
    // `voidFlag` alone.
    if (!incompleteFlag && !voidFlag) {
        SymbolRecord* cls = GetClassOfType(type);
        if (cls && (cls->flags & FlagAbstract)) {
            WrongAtName(error, kAbstractInstance, name);
            error.relatedSymbol = cls;
            return ParseWrong;
        }
    }
    return ParseParsed;
}

// The rules of constructors and destructors declared in `cls`.
ParseOutcome CheckConstructorOrDestructor(TypeDesc& type, const Token& name, uint32_t kind,
                                          SymbolRecord* cls, ErrorRecord& error) {
    // Needs a function entry in front; the caller passes only kinds it derived from one.
    TypeModifier& function = type.modifiers.front();
    if (function.argument.word & ConstMemberFunctionBit)
        return WrongAtName(error, kConstConstructor, name);
    // No base type and no entry beyond the function may be present, so both `int C()` and `*C()`
    // are refused.
    if (type.category != CategoryNone || type.modifiers.size() > 1)
        return WrongAtName(error, kReturnTypeOnConstructor, name);
    // Constructors and destructors become functions returning void. With a category set, the
    // statement parser does not supply its default int later.
    type.category = CategoryFundamental;
    type.base.word = KindVoid;
    type.templateArgs.clear();
    if (kind == DeclaresConstructor) {
        // Passing such an argument would need a copy, and making the copy would call this same
        // constructor.
        if (function.parameters.size() == 1 && cls &&
            GetClassOfType(function.parameters[0].type) == cls)
            return WrongAtName(error, kConstructorTakesOwnClass, name);
    } else {
        if (!function.parameters.empty())
            return WrongAtName(error, kDestructorWithParameters, name);
        // Whatever convention was written is replaced by cdecl; the remaining bits of the word are
        // kept.
        function.argument.word = (function.argument.word & ~CallConventionMask) | CallCdecl;
    }
    return ParseParsed;
}

}  // namespace

// Reads a named declarator, takes the qualifier off, derives `kind` from the entry then in front,
// and applies the rules last. A broken rule returns ParseWrong with the tokens still consumed; a
// positive result means they were given back.
ParseOutcome ReadCheckedDeclarator(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                                   Token& nameToken, SymbolRecord** qualifier, uint32_t& kind,
                                   uint8_t voidFlag, std::vector<Token>& consumed,
                                   uint8_t memberFlag, uint8_t incompleteFlag,
                                   SymbolRecord* classScope, uint8_t templateArgs) {
    size_t mark = consumed.size();
    uint8_t operatorName = 0;
    ParseOutcome r = ReadDeclarator(1, 1, scope, error, type, &nameToken, consumed, 1,
                                    operatorName, nullptr, classScope, templateArgs);
    if (r < 0) return r;
    if (r > 0) return GiveBackTokensSince(consumed, mark) + r;

    SymbolRecord* declaring = scope;
    *qualifier = nullptr;
    // `C::f(int)` arrives as member C, function. Taking the member entry out leaves the function
    // in front, where the tests below look. `C::*p` has a pointer in front and keeps its member
    // entry.
    if (!type.modifiers.empty() && type.modifiers.front().kind == ModClassMember) {
        *qualifier = type.modifiers.front().argument.record;
        declaring = *qualifier;
        type.modifiers.erase(type.modifiers.begin());
    }
    // Only the front entry decides: `(*f)(int)` is pointer, function and therefore declares a
    // variable.
    bool isFunction = !type.modifiers.empty() && type.modifiers.front().kind == ModFunction;
    if (operatorName && !isFunction)
        return WrongAtName(error, kOperatorWithoutParameters, nameToken);
    kind = !isFunction ? DeclaresVariable : operatorName ? DeclaresOperatorFunction
                                                         : DeclaresFunction;
    if (kind == DeclaresVariable) {
        ParseOutcome v = CheckVariableType(type, nameToken, error, voidFlag, incompleteFlag);
        if (v != ParseParsed) return v;
    }
    const std::string& name = nameToken.text;
    bool destructorName = !name.empty() && name[0] == '~';
    if (destructorName && kind != DeclaresFunction)
        return WrongAtName(error, kDestructorWithoutParameters, nameToken);

    if (memberFlag && declaring && declaring->kind == SymClass) {
        // Inside the class body a matching name makes a constructor or destructor, so a data
        // member may not carry it. A tilde name that does not match is refused in the next branch.
        if (NamesMatchIgnoringTilde(name, declaring->name)) {
            if (kind != DeclaresFunction) return WrongAtName(error, kMemberNamedAsClass, nameToken);
            kind = destructorName ? DeclaresDestructor : DeclaresConstructor;
        } else if (destructorName) {
            WrongAtName(error, kDestructorNameMismatch, nameToken);
            error.secondText = declaring->name;
            return ParseWrong;
        }
        // Applies to functions and variables alike, with a leading tilde ignored, and looks only
        // at the entries in the class's own base list.
        for (const BaseEntry& base : declaring->bases) {
            if (base.baseClass && NamesMatchIgnoringTilde(name, base.baseClass->name)) {
                WrongAtName(error, kMemberNamedAsBase, nameToken);
                error.secondText = base.baseClass->name;
                error.relatedSymbol = declaring;
                return ParseWrong;
            }
        }
    } else if (*qualifier && (*qualifier)->kind == SymClass) {
        // A definition outside the class body, such as `C::C() {}`, is recognised through its
        // qualifier. A variable keeps its kind here even if the name matches.
        if (kind == DeclaresFunction && NamesMatchIgnoringTilde(name, (*qualifier)->name))
            kind = destructorName ? DeclaresDestructor : DeclaresConstructor;
    } else if (destructorName) {
        return WrongAtName(error, kDestructorOutsideClass, nameToken);
    }
    if (kind == DeclaresConstructor || kind == DeclaresDestructor) {
        // Runs last because it needs the final kind, and because it fills in the void return type
        // that the caller receives.
        ParseOutcome c = CheckConstructorOrDestructor(type, nameToken, kind, declaring, error);
        if (c != ParseParsed) return c;
    }
    return ParseParsed;
}
