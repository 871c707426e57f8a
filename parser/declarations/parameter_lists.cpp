// Parameter lists, type-ids, abstract declarators and exception specifications.
#include "parser/declarations/parameter_lists.h"

#include <string>
#include <unordered_set>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declarators.h"
#include "preprocessor/token_stream.h"

namespace {

// Specifiers a parameter refuses (auto and register are accepted and dropped).
constexpr uint32_t ParameterRefusedSpecifiers =
    SpecExplicit | SpecVirtual | SpecInline | SpecMutable | SpecExtern | SpecCLinkage | SpecStatic;

// "void *" fails the modifier test and stays a real parameter; a bare "void" can stand for an
// empty list.
bool IsPlainVoid(const TypeDesc& t) {
    return t.category == CategoryFundamental && t.base.word == KindVoid && t.modifiers.empty();
}

// Saves a default argument's tokens, up to the "," or ")" that ends it at depth
// 0 (given back). 0, a positive count with error 5 at a stray "]", or -3.
ParseOutcome SaveDefaultArgument(ParamDesc& parameter, ErrorRecord& error,
                                 std::vector<Token>& consumed) {
    // One depth serves "(" and "[": in "= f(1, 2), int b" the comma inside the call is saved at
    // depth 1, and the one after ")" ends the argument with f ( 1 , 2 ) saved.
    int depth = 0;
    for (;;) {
        Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        TokenKind w = t->kind;
        if (depth == 0 && (w == PunctComma || w == PunctCloseParen)) {
            GiveBackTokensSince(consumed, consumed.size() - 1);
            return ParseParsed;
        }
        if (w == PunctOpenParen || w == PunctOpenBracket) ++depth;
        else if (w == PunctCloseParen || w == PunctCloseBracket) {
            // A ")" at depth 0 has ended the argument above, so what arrives here is a "]" without
            // its "[".
            if (depth == 0) {
                SetErrorAtToken(error, kExpectedOtherToken, *t);
                error.secondText = ")";
                return 1;
            }
            --depth;
        }
        parameter.defaultTokens.push_back(*t);
    }
}

// One parameter: "...", a named declaration or an unnamed type-id, then its
// default. 0 appended, `failed` set for a refused list, or a negative outcome.
struct ParameterStep {
    ParseOutcome outcome = ParseParsed;
    // Kept apart from outcome because the caller still has work to do: FailParameterList skips or
    // gives back, while a negative outcome is returned at once.
    bool failed = false;
    bool ellipsis = false;
    bool rereadLast = false;  // the token read after the parameter is read again by the skip
    ParseOutcome count = 0;
};

// voidSeen, firstDefault and namesSeen belong to the whole list: ReadParameterList keeps them from
// one call to the next. On success the "," or ")" after the parameter is left unread for the
// caller.
ParameterStep ReadOneParameter(SymbolRecord* scope, ErrorRecord& error,
                               std::vector<ParamDesc>& parameters, std::vector<Token>& consumed,
                               bool& voidSeen, uint32_t& firstDefault,
                               std::unordered_set<std::string>& namesSeen) {
    ParameterStep step;
    Token* t = NextParserToken(consumed);
    if (!t) {
        step.outcome = ParseEnd;
        return step;
    }
    ParamDesc parameter;
    // This branch returns before the default-argument rule below, so "(int a = 1, ...)" is
    // accepted. The type stays unset; the name alone marks the entry.
    if (t->kind == PunctEllipsis) {
        parameter.name = EllipsisParamName;
        parameter.position = static_cast<uint32_t>(parameters.size() + 1);
        parameters.push_back(std::move(parameter));
        step.ellipsis = true;
        return step;
    }
    GiveBackTokensSince(consumed, consumed.size() - 1);
    ParseOutcome r = ReadParameterDeclaration(scope, error, parameter, consumed);
    // ParseWrong is negative as well, so it has to be tested before r < 0; as a failed step it
    // still goes through FailParameterList.
    if (r == ParseWrong) {
        step.failed = true;
        return step;
    }
    if (r < 0) {
        step.outcome = r;
        return step;
    }
    if (r > 0) {
        // The type-id attempt gets an error record of its own, so KeepFurthestError can choose
        // between its error and that of the named attempt.
        ErrorRecord typeIdError;
        ParseOutcome furthest = r;
        ParseOutcome u = ReadTypeId(scope, typeIdError, parameter.type, consumed, 1, 1, nullptr);
        if (u < 0) {
            AssignErrorRecord(error, typeIdError);
            step.outcome = u;
            return step;
        }
        if (u > 0) {
            KeepFurthestError(u, typeIdError, furthest, error);
            step.failed = true;
            step.count = furthest;
            return step;
        }
        parameter.name.clear();
        // Set for an unnamed void alone, as a named one does not come this way; ReadParameterList
        // decides whether it may stand.
        if (IsPlainVoid(parameter.type)) voidSeen = true;
    }
    std::vector<TypeModifier>& m = parameter.type.modifiers;
    if (!m.empty() && m.front().kind == ModFunction) {
        SetErrorAtPosition(error, kFunctionParameter, CurrentTokenPosition);
        step.failed = true;
        return step;
    }
    // The outermost array becomes a pointer and inner ones stay: "int a[3][4]" has the modifiers
    // array, array and ends as pointer, array.
    if (!m.empty() && m.front().kind == ModArray) m.front() = TypeModifier(ModPointer);

    // The parameter is not appended yet, so size() + 1 is its number counted from 1, and 0 is free
    // to mean "no default so far" in firstDefault.
    uint32_t position = static_cast<uint32_t>(parameters.size() + 1);
    parameter.position = position;
    Token* next = NextParserToken(consumed);
    if (!next) {
        step.outcome = ParseEnd;
        return step;
    }
    if (next->kind == PunctAssign) {
        ParseOutcome d = SaveDefaultArgument(parameter, error, consumed);
        if (d < 0) {
            step.outcome = d;
            return step;
        }
        if (d > 0) {
            step.failed = true;
            return step;
        }
        parameter.defaultScope = scope;
        if (!firstDefault) firstDefault = position;
    } else {
        // In "(int a = 1, int b)" firstDefault is 1 when b is read, so the error carries number 2.
        // The ")" has been read by then, hence rereadLast.
        if (firstDefault) {
            SetErrorAtPosition(error, kMissingDefaultArgument, CurrentTokenPosition);
            error.number = position;
            step.failed = true;
            step.rereadLast = true;
            return step;
        }
        // SaveDefaultArgument has already given back its end token, so both branches leave the ","
        // or ")" unread for ReadParameterList.
        GiveBackTokensSince(consumed, consumed.size() - 1);
    }
    // Unnamed parameters are left out, so "(int, int)" is no duplicate. insert stores a copy of
    // the name, which the move below does not disturb.
    if (!parameter.name.empty() && !namesSeen.insert(parameter.name).second) {
        SetErrorAtPosition(error, kDuplicateParameter, CurrentTokenPosition);
        error.firstText = parameter.name;
        step.failed = true;
        return step;
    }
    parameters.push_back(std::move(parameter));
    return step;
}

// A refused parameter list: skipped to its ")" once a parameter was read,
// else given back with the count of the alternative that failed. A token that
// stood where "," or ")" belonged is read again by the skip, so that a ";" or
// "}" there still ends it.
ParseOutcome FailParameterList(const std::vector<ParamDesc>& parameters,
                               std::vector<Token>& consumed, size_t mark, ParseOutcome count,
                               bool rereadLast = false) {
    // Once a parameter was accepted the text counts as a parameter list and is skipped; before
    // that the tokens go back to mark, so the caller may read them as something else.
    if (!parameters.empty()) {
        if (rereadLast) GiveBackTokensSince(consumed, consumed.size() - 1);
        return SkipToParameterListEnd() == ParseEnd ? ParseEnd : ParseWrong;
    }
    return GiveBackTokensSince(consumed, mark) + count;
}

}  // namespace

ParseOutcome ReadParameterList(SymbolRecord* scope, ErrorRecord& error,
                               std::vector<ParamDesc>& parameters, std::vector<Token>& consumed,
                               uint8_t& constFlag, uint8_t emptyListFlag) {
    // Parameters hold parameter lists of their own (a class name followed by
    // "(" is tried as one at once), so the depth is checked here too.
    if (NestingGuard()) return ParseEnd;
    parameters.clear();
    constFlag = 0;
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctOpenParen) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(consumed, mark);
    }
    if (!(t = NextParserToken(consumed))) return ParseEnd;
    if (t->kind == PunctCloseParen) {
        if (!emptyListFlag) {
            // "()" is no parameter list here: 1, with both tokens given back.
            SetErrorAtToken(error, kUnexpectedToken, *t);
            GiveBackTokensSince(consumed, mark);
            return 1;
        }
    } else {
        GiveBackTokensSince(consumed, consumed.size() - 1);
        bool voidSeen = false;
        uint32_t firstDefault = 0;
        std::unordered_set<std::string> namesSeen;  // the names of `parameters`
        for (;;) {
            ParameterStep step = ReadOneParameter(scope, error, parameters, consumed, voidSeen,
                                                  firstDefault, namesSeen);
            if (step.outcome < 0) return step.outcome;
            if (step.failed)
                return FailParameterList(parameters, consumed, mark, step.count, step.rereadLast);
            Token* next = NextParserToken(consumed);
            if (!next) return ParseEnd;
            if (next->kind == PunctCloseParen) break;
            // Tested before the comma, as otherwise "(..., int)" would go on to another parameter.
            if (step.ellipsis) {
                SetErrorAtToken(error, kParameterAfterEllipsis, *next);
                return FailParameterList(parameters, consumed, mark, 0, true);
            }
            if (next->kind != PunctComma) {
                SetErrorAtToken(error, kExpectedOtherToken, *next);
                error.secondText = ")";
                return FailParameterList(parameters, consumed, mark, 0, true);
            }
            Token peek;
            // The token is put straight back; the read just makes sure that the input does not end
            // after the comma.
            if (!ReadTokenInto(peek)) return ParseEnd;
            UnreadTokens(1, &peek);
        }
        if (voidSeen) {
            // "(void)" has one entry and is emptied below, while "(void, int)" has two and is
            // refused.
            if (parameters.size() != 1) {
                SetErrorAtPosition(error, kVoidVariable, CurrentTokenPosition);
                // The ")" just read is the list's own: the skip stops at it again.
                return FailParameterList(parameters, consumed, mark, 0, true);
            }
            parameters.clear();
        }
    }
    Token* after = NextParserToken(consumed);
    if (!after) return ParseEnd;
    // A const stays consumed and sets the flag. Another token goes back, but there must be one:
    // input that ends right after the ")" gives ParseEnd.
    if (after->kind == KwConst) constFlag = 1;
    else GiveBackTokensSince(consumed, consumed.size() - 1);
    return ParseParsed;
}

ParseOutcome ReadParameterDeclaration(SymbolRecord* scope, ErrorRecord& error,
                                      ParamDesc& parameter, std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    uint32_t flags = 0;
    ParseOutcome r = ReadDeclSpecifierSequence(scope, error, parameter.type, flags, consumed, 1,
                                               nullptr, 1);
    if (r < 0) return r;
    // The count of the inner attempt is added to the result of the give-back, so that
    // ReadOneParameter can weigh this attempt against the type-id one.
    if (r > 0) return GiveBackTokensSince(consumed, mark) + r;
    Token name;
    SymbolRecord* qualifier = nullptr;
    uint32_t kind = 0;
    r = ReadCheckedDeclarator(scope, error, parameter.type, name, &qualifier, kind, 0, consumed, 0,
                              1, nullptr, 0);
    if (r < 0) return r;
    if (r > 0) return GiveBackTokensSince(consumed, mark) + r;
    const char* refused = LastSpecifierKeyword(flags, ParameterRefusedSpecifiers);
    // One code is chosen in this order: a refused specifier hides a missing type, and that hides a
    // qualified name. "static int A::x" reports the specifier.
    uint32_t code = refused                                   ? kSpecifierOnParameter
                    : parameter.type.category == CategoryNone ? kMissingType
                    : qualifier                               ? kQualifiedParameter
                                                              : kNoError;
    if (code) {
        SetErrorAtToken(error, code, name);
        if (refused) error.secondText = refused;
        else if (qualifier) error.secondText = qualifier->name;
        return GiveBackTokensSince(consumed, mark);
    }
    parameter.name = name.text;
    return ParseParsed;
}

ParseOutcome ReadTypeId(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                        std::vector<Token>& consumed, uint8_t emptyListFlag,
                        uint8_t incompleteFlag, ExprNode* firstBound) {
    size_t mark = consumed.size();
    uint32_t flags = 0;
    ParseOutcome r = ReadDeclSpecifierSequence(scope, error, type, flags, consumed, emptyListFlag,
                                               nullptr, 0);
    if (r < 0) return r;
    if (r > 0) return GiveBackTokensSince(consumed, mark) + r;
    if (type.category == CategoryNone) {
        Token next;
        if (!ReadTokenInto(next)) return ParseEnd;
        UnreadTokens(1, &next);
        SetErrorAtToken(error, kUnexpectedToken, next);
        // The + 1 keeps the result positive even if the give-back adds 0, so a missing type cannot
        // pass for ParseParsed.
        return GiveBackTokensSince(consumed, mark) + 1;
    }
    // ReadAbstractDeclarator may change type before it fails. After a positive result the
    // specifiers alone are the type-id, so type is restored and the error code cleared.
    TypeDesc kept = type;
    r = ReadAbstractDeclarator(scope, error, consumed, type, emptyListFlag, firstBound);
    if (r < 0) return r;
    if (r > 0) type = kept;
    error.code = 0;
    const char* refused = LastSpecifierKeyword(flags, SpecStorageGroup | SpecInline);
    uint32_t code = 0;
    if (refused) code = kSpecifierOnType;
    else if (!type.modifiers.empty() && type.modifiers.front().kind == ModFunction)
        code = kFunctionAsType;
    SymbolRecord* cls = nullptr;
    // Runs when neither rule above has set a code and incompleteFlag is 0. Parameters and
    // exception specifications pass 1 and skip it; a conversion function's type passes 0.
    if (!code && !incompleteFlag && IsClassObjectType(type, &cls)) code = kUndefinedClass;
    if (code) {
        SetErrorAtPosition(error, code, CurrentTokenPosition);
        // The message of 79 prints its first text; both carry the keyword.
        if (refused) error.firstText = error.secondText = refused;
        if (code == kUndefinedClass && cls) error.secondText = cls->name;
        return GiveBackTokensSince(consumed, mark);
    }
    return ParseParsed;
}

ParseOutcome ReadAbstractDeclarator(SymbolRecord* scope, ErrorRecord& error,
                                    std::vector<Token>& consumed, TypeDesc& type,
                                    uint8_t emptyListFlag, ExprNode* firstBound) {
    uint8_t operatorName = 0;
    ParseOutcome r = ReadDeclarator(0, 1, scope, error, type, nullptr, consumed, emptyListFlag,
                                    operatorName, firstBound, nullptr, 0);
    if (r != ParseParsed) return r;
    const std::vector<TypeModifier>& m = type.modifiers;
    // The result is ParseWrong, not a count, so ReadTypeId returns it instead of falling back to
    // the specifiers alone.
    if (!m.empty() && m.front().kind == ModClassMember) {
        SetErrorAtPosition(error, kMemberAsType, CurrentTokenPosition);
        if (m.front().argument.record) error.firstText = m.front().argument.record->name;
        return ParseWrong;
    }
    if (type.category == CategoryFundamental && type.base.word == KindVoid && !m.empty()) {
        // Modifiers run from the outermost to the one next to void, so the last decides: for
        // pointer, const the const is stepped over and the pointer accepted; a lone const has
        // nothing before it and is refused. Plain void has no modifiers and skips the test.
        size_t e = m.size() - 1;
        bool accepted = true;
        if (m[e].kind == ModConst || m[e].kind == ModVolatile) {
            if (e == 0) accepted = false;
            else --e;
        }
        if (!accepted || (m[e].kind != ModFunction && m[e].kind != ModPointer)) {
            SetErrorAtPosition(error, kVoidNotAllowed, CurrentTokenPosition);
            return ParseWrong;
        }
    }
    return ParseParsed;
}

ParseOutcome ReadExceptionSpecification(SymbolRecord* scope, ErrorRecord& error,
                                        std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctOpenParen) {
        SetErrorAtToken(error, kThrowWithoutParenthesis, *t);
        return GiveBackTokensSince(consumed, mark);
    }
    if (!(t = NextParserToken(consumed))) return ParseEnd;
    // "throw()" ends here as an empty list; once a type has been read, a comma must be followed by
    // another type-id.
    if (t->kind == PunctCloseParen) return ParseParsed;
    GiveBackTokensSince(consumed, consumed.size() - 1);
    for (;;) {
        TypeDesc dropped;
        // The two flags set to 1 accept "()" in a type and leave out the undefined-class check, as
        // ReadOneParameter does for unnamed parameters.
        ParseOutcome r = ReadTypeId(scope, error, dropped, consumed, 1, 1, nullptr);
        if (r < 0) return r;
        if (r > 0) return GiveBackTokensSince(consumed, mark) + r;
        if (!(t = NextParserToken(consumed))) return ParseEnd;
        if (t->kind == PunctCloseParen) return ParseParsed;
        if (t->kind != PunctComma) {
            SetErrorAtToken(error, kExpectedOtherToken, *t);
            error.secondText = ")";
            return GiveBackTokensSince(consumed, mark);
        }
    }
}
