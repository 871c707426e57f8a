// Enums: elaborated enum specifiers and forward declarations, definitions with
// their enumerators and definition markers, and the two statement forms.
#include <cstdint>

#include "core/definition_markers.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/expected_tokens.h"
#include "parser/declarations/scope_entries.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/operand_conversion.h"
#include "preprocessor/token_stream.h"

namespace {

const char* const AnonymousEnumPrefix = "`無名枚舉_";
// Every enum occupies one int.
constexpr int32_t EnumSize = 4;

// A new enum record in the scope, in `state`, four bytes large.
SymbolRecord& CreateEnum(SymbolRecord* scope, const Token& name, uint32_t state) {
    SymbolRecord& e = EnterNamedRecord(*scope, SymEnum, name);
    e.state = state;
    e.address = EnumSize;
    return e;
}

// The name of an enum after "enum" and its optional qualification.
struct EnumName {
    Token token;
    SymbolRecord* found = nullptr;
    bool isEnumerator = false;
    bool anonymous = false;
};

// Reads the (possibly qualified) name after "enum". Qualified names are looked
// up in the qualifier only; an unqualified one with `unqualifiedMode`. With
// `allowAnonymous`, a "{" makes an anonymous name at its place and is given
// back. A nonzero outcome is the reader's (tokens given back, error stored).
ParseOutcome ReadEnumName(SymbolRecord* scope, ErrorRecord& error, std::vector<Token>& consumed,
                          uint32_t unqualifiedMode, bool allowAnonymous, EnumName& name) {
    if (SymbolRecord* qualifier = ParseQualifiedName(consumed, scope)) {
        const EnumeratorEntry* enumerator = nullptr;
        ParseOutcome r = ReadNameAndLookup(qualifier, LookupMembers, scope, error, name.token,
                                           consumed, &name.found, &enumerator, nullptr, nullptr);
        name.isEnumerator = enumerator != nullptr;
        return r;
    }
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (allowAnonymous && t->kind == PunctOpenBrace) {
        name.anonymous = true;
        name.token = *t;
        name.token.text = MakeAnonymousName(AnonymousEnumPrefix);
        GiveBackTokensSince(consumed, mark);
        return ParseParsed;
    }
    if (t->kind != TokenIdentifier) {
        SetErrorAtToken(error, kInvalidIdentifier, *t);
        return GiveBackTokensSince(consumed, mark);
    }
    name.token = *t;
    uint8_t ambiguous = 0;
    name.found = LookupName(t->text.c_str(), scope, unqualifiedMode, nullptr, nullptr, &ambiguous);
    return ParseParsed;
}

// Reads "enum", or reports through the outcome why not: error 1 given back.
// `marker` receives a definition marker's enum when one stands there instead.
ParseOutcome ReadEnumKeyword(ErrorRecord& error, std::vector<Token>& consumed,
                             SymbolRecord** marker) {
    const Token* t = PeekParserToken();
    if (!t) return ParseEnd;
    SymbolRecord* e = nullptr;
    if (marker && t->kind == TokenDefinitionMarker) e = ResolveDefinitionMarker(t->text);
    if (e && e->kind == SymEnum) *marker = e;
    else if (t->kind != KwEnum) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return 1;  // left unread
    }
    NextParserToken(consumed);
    return ParseParsed;
}

// Skips to the "}" that closes the enumerator list and consumes it (nested
// braces counted). 0, or -3 at the end of input.
ParseOutcome SkipEnumeratorList() {
    Token t;
    for (int depth = 1; depth > 0;) {
        if (!ReadTokenInto(t)) return ParseEnd;
        if (t.kind == PunctOpenBrace) ++depth;
        else if (t.kind == PunctCloseBrace) --depth;
    }
    return ParseParsed;
}

// Reports an error met inside the enumerator list and skips past the list.
ParseOutcome ReportInEnumeratorList(const ErrorRecord& error) {
    if (ReportDiagnostic(error)) return ParseStop;
    return SkipEnumeratorList();
}

// The value after "=" (already read into `list`): an integral constant
// converted to int. -2 with error 164 stored at the "=".
ParseOutcome ReadEnumeratorValue(SymbolRecord* scope, ErrorRecord& error,
                                 std::vector<Token>& list, const Token& equals, int32_t& value) {
    ExprNode node;
    ParseOutcome r = ParseAssignmentExpression(scope, error, node, list);
    if (r == ParseWrong || r > 0) return ParseWrong;
    if (r < 0) return r;
    uint32_t kind = GetBasicTypeCode(node.type);
    bool integral = node.valueClass == ValueConstant && kind != KindFloat && kind != KindDouble &&
                    ConvertOperand(node, MakeFundamentalType(KindInt), nullptr, ConvertImplicit,
                                   scope) &&
                    node.valueClass == ValueConstant;
    if (!integral) {
        SetErrorAtToken(error, kEnumeratorNotConstant, equals);
        return ParseWrong;
    }
    value = node.value.i32;
    return ParseParsed;
}

// One enumerator: name ["=" value]; appended to the scope's enumerators.
// `running` is the previous value. Leaves the token after it in `next`.
// 1 when the list ends instead (a "}" where a name would stand, consumed).
ParseOutcome ReadEnumerator(SymbolRecord* scope, SymbolRecord* owner, ErrorRecord& error,
                            std::vector<Token>& list, int32_t& running, Token& next) {
    Token name;
    ParseOutcome r = ReadNameAndLookup(nullptr, LookupMembers, nullptr, error, name, list, nullptr,
                                       nullptr, nullptr, nullptr);
    if (r < 0) return r;
    if (r > 0) {
        if (!ReadTokenInto(next)) return ParseEnd;
        if (next.kind == PunctCloseBrace) return 1;
        UnreadTokens(1, &next);
        return ParseWrong;
    }
    if (NameClashesWithClassOrBase(name, scope, error) || NameExistsInScope(name, scope, error))
        return ParseWrong;
    Token* t = NextParserToken(list);
    if (!t) return ParseEnd;
    if (t->kind == PunctAssign) {
        Token equals = *t;
        r = ReadEnumeratorValue(scope, error, list, equals, running);
        if (r != ParseParsed) return r;
        if (!(t = NextParserToken(list))) return ParseEnd;
    } else {
        // Wraps like the 32-bit register it is computed in.
        running = static_cast<int32_t>(static_cast<uint32_t>(running) + 1u);
    }
    next = *t;
    scope->enumerators.push_back(EnumeratorEntry{name.text, running, owner});
    return ParseParsed;
}

// "{" already read: enumerators {"," enumerator} [","] "}" into the scope.
ParseOutcome ReadEnumeratorList(SymbolRecord* scope, SymbolRecord* owner, ErrorRecord& error) {
    std::vector<Token> list;
    int32_t running = -1;
    for (;;) {
        Token next;
        ParseOutcome r = ReadEnumerator(scope, owner, error, list, running, next);
        if (r == 1) return ParseParsed;
        if (r == ParseWrong) return ReportInEnumeratorList(error);
        if (r < 0) return r;
        if (next.kind == PunctCloseBrace) return ParseParsed;
        if (next.kind != PunctComma) {
            SetErrorAtToken(error, kExpectedOtherToken, next);
            error.secondText = ",";
            UnreadTokens(1, &next);
            return ReportInEnumeratorList(error);
        }
    }
}

}  // namespace

// "enum" [qualification] name: the enum found, or a new forward-declared one.
ParseOutcome ParseElaboratedEnumSpecifier(std::vector<Token>& consumed, SymbolRecord* scope,
                                          ErrorRecord& error, SymbolRecord** record) {
    *record = nullptr;
    size_t mark = consumed.size();
    ParseOutcome r = ReadEnumKeyword(error, consumed, nullptr);
    if (r != ParseParsed) return r;
    EnumName name;
    r = ReadEnumName(scope, error, consumed, LookupTypeName, false, name);
    if (r < 0) return r;
    if (r > 0) return GiveBackTokensSince(consumed, mark) + r;
    if (name.found) {
        if (name.found->kind == SymEnum && !name.isEnumerator) {
            *record = name.found;
            return ParseParsed;
        }
        SetErrorAtToken(error, kNotAnEnum, name.token);
        error.relatedSymbol = name.found;
        return GiveBackTokensSince(consumed, mark);
    }
    if (NameClashesWithClassOrBase(name.token, scope, error))
        return GiveBackTokensSince(consumed, mark);
    *record = &CreateEnum(scope, name.token, 0);
    return ParseParsed;
}

// "enum" name ";".
ParseOutcome ParseEnumDeclaration(SymbolRecord* scope, ErrorRecord& error) {
    std::vector<Token> consumed;
    SymbolRecord* record = nullptr;
    ParseOutcome r = ParseElaboratedEnumSpecifier(consumed, scope, error, &record);
    if (r != ParseParsed) return r;
    r = ReadExpectedToken(error, consumed, PunctSemicolon, ";");
    return r == 1 ? GiveBackTokensSince(consumed, 0) : r;
}

// "enum" [name] "{" enumerators "}", or its definition marker.
ParseOutcome ParseEnumDefinition(SymbolRecord* scope, ErrorRecord& error, SymbolRecord** record,
                                 std::vector<Token>& consumed) {
    *record = nullptr;
    size_t mark = consumed.size();
    SymbolRecord* marked = nullptr;
    ParseOutcome r = ReadEnumKeyword(error, consumed, &marked);
    if (r != ParseParsed) return r;
    if (marked) {
        *record = marked;
        return ParseParsed;
    }
    EnumName name;
    r = ReadEnumName(scope, error, consumed, LookupMembers, true, name);
    if (r < 0) return r;
    if (r > 0) return GiveBackTokensSince(consumed, mark) + r;
    if (NameClashesWithClassOrBase(name.token, scope, error))
        return GiveBackTokensSince(consumed, mark);
    if (name.found && (name.found->kind != SymEnum || name.found->state != StateDeclared ||
                       name.isEnumerator)) {
        SetErrorAtToken(error, kDuplicateSymbol, name.token);
        error.relatedSymbol = name.found;
        return GiveBackTokensSince(consumed, mark);
    }
    r = ReadExpectedToken(error, consumed, PunctOpenBrace, "{");
    if (r < 0) return r;
    if (r > 0) return GiveBackTokensSince(consumed, mark);
    SymbolRecord* e = name.found;
    if (e) {
        e->definitionFile = name.token.file;
        e->definitionLine = name.token.line;
        e->state = StateDefined;
    } else {
        e = &CreateEnum(scope, name.token, 1);
    }
    *record = e;
    // The header becomes one marker token: reading the type again yields this enum.
    consumed.resize(mark + 1);
    SetTokenText(consumed[mark], MakeEnumDefinitionMarker(e));
    return ReadEnumeratorList(scope, e, error);
}

// An enum definition followed by ";". Without the ";" the marker and the token
// read are given back, so that a declaration of the new type can follow.
ParseOutcome ParseEnumDefinitionStatement(SymbolRecord* scope, ErrorRecord& error) {
    std::vector<Token> consumed;
    SymbolRecord* record = nullptr;
    ParseOutcome r = ParseEnumDefinition(scope, error, &record, consumed);
    if (r != ParseParsed) return r;
    r = ReadExpectedToken(error, consumed, PunctSemicolon, ";");
    return r == 1 ? GiveBackTokensSince(consumed, 0) : r;
}
