// Namespace definitions and C-linkage blocks, and the member loop that parses
// the body of either.
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/compile_state.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/expected_tokens.h"
#include "parser/declarations/scope_entries.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/literals.h"
#include "preprocessor/token_stream.h"

namespace {

ParseOutcome DeclarationAlternative(SymbolRecord* scope, ErrorRecord& error) {
    return ParseDeclaration(scope, error, &CurrentCompile.GlobalConstructorList, nullptr, nullptr,
                            nullptr, 0);
}

using MemberParser = ParseOutcome (*)(SymbolRecord* scope, ErrorRecord& error);

// The alternatives of a namespace or C-linkage body, in the order they are tried.
const MemberParser NamespaceMemberParsers[] = {
    ParseNamespaceDefinition,      ParseClassDefinitionStatement, ParseClassDeclaration,
    ParseTemplateDeclaration,      ParseEnumDefinitionStatement,  ParseEnumDeclaration,
    ParseTypedef,                  ParseUsing,                    ParseTypenameDeclaration,
    DeclarationAlternative,
};

// One member: the first alternative that parses it (0), a negative outcome,
// or 1 when none did, with the error of the one that got furthest in `kept`.
ParseOutcome ParseOneMember(SymbolRecord* scope, ErrorRecord& kept) {
    ParseOutcome furthest = 0;
    for (MemberParser parse : NamespaceMemberParsers) {
        ErrorRecord current;
        ParseOutcome r = parse(scope, current);
        if (r <= 0) return r;
        KeepFurthestError(r, current, furthest, kept);
    }
    return 1;
}

// "{" read: members up to and including the "}" that closes the body.
// A member that no alternative accepts is reported once and skipped.
ParseOutcome ParseMemberLoop(SymbolRecord* scope) {
    for (;;) {
        ErrorRecord kept;
        ParseOutcome r = ParseOneMember(scope, kept);
        if (r < 0) return r;
        if (r == 0) continue;
        Token next;
        if (!ReadTokenInto(next)) return ParseEnd;
        if (next.kind == PunctCloseBrace) return ParseParsed;
        if (ReportDiagnostic(kept)) return ParseStop;
        UnreadTokens(1, &next);
        if ((r = SkipToRecoveryPoint()) != ParseParsed) return r;
    }
}

// Keeps the global space's C-linkage flag as it was on entry once the block is
// left, however it is left.
class CLinkageMark {
public:
    CLinkageMark() : saved_(GlobalSpace.flags) { GlobalSpace.flags = FlagCLinkage; }
    ~CLinkageMark() { GlobalSpace.flags = saved_; }
    CLinkageMark(const CLinkageMark&) = delete;
    CLinkageMark& operator=(const CLinkageMark&) = delete;

private:
    uint32_t saved_;
};

// Reads the first token of a construct, which must be of `kind`: 0, -3, or the
// count given back with error 1.
ParseOutcome ReadIntroducer(ErrorRecord& error, std::vector<Token>& consumed, TokenKind kind) {
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == kind) return ParseParsed;
    SetErrorAtToken(error, kUnexpectedToken, *t);
    return GiveBackTokensSince(consumed, 0);
}

}  // namespace

ParseOutcome ParseNamespaceDefinition(SymbolRecord* scope, ErrorRecord& error) {
    if (NestingGuard()) return ParseEnd;
    std::vector<Token> consumed;
    ParseOutcome r = ReadIntroducer(error, consumed, KwNamespace);
    if (r != ParseParsed) return r;
    ErrorRecord nameError;
    Token name;
    r = ReadNameAndLookup(nullptr, LookupMembers, nullptr, nameError, name, consumed, nullptr,
                          nullptr, nullptr, nullptr);
    if (r < 0) {
        AssignErrorRecord(error, nameError);
        return r;
    }
    const bool named = r == ParseParsed;
    SymbolRecord* body = nullptr;
    if (named) {
        body = LookupOwnName(name.text.c_str(), scope);
        if (body && body->kind != SymNamespace) {
            SetErrorAtToken(error, kDuplicateSymbol, name);
            error.relatedSymbol = body;
            return GiveBackTokensSince(consumed, 0);
        }
    }
    if ((r = ReadExpectedToken(error, consumed, PunctOpenBrace, "{")) != ParseParsed) {
        if (r < 0) return r;
        if (!named) AssignErrorRecord(error, nameError);
        return GiveBackTokensSince(consumed, 0);
    }
    if (!named) body = scope;
    else if (!body) body = &EnterNamedRecord(*scope, SymNamespace, name);
    if ((r = ParseMemberLoop(body)) != ParseParsed) return r;
    // The body's using-directives and using-declarations end with it.
    body->usingDirectives.clear();
    body->recordList.clear();
    return ParseParsed;
}

ParseOutcome ParseExternCBlock(SymbolRecord* scope, ErrorRecord& error) {
    if (NestingGuard()) return ParseEnd;
    std::vector<Token> consumed;
    ParseOutcome r = ReadIntroducer(error, consumed, KwExtern);
    if (r != ParseParsed) return r;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    ErrorRecord literal;
    int32_t linkage = IsCLinkageString(t->text, literal);
    if (linkage != 1) {
        uint32_t code = linkage == 0 ? static_cast<uint32_t>(kUnexpectedToken) : literal.code;
        SetErrorAtToken(error, code, *t);
        error.number = literal.number;
        return GiveBackTokensSince(consumed, 0);
    }
    if ((r = ReadExpectedToken(error, consumed, PunctOpenBrace, "{")) != ParseParsed)
        return r < 0 ? r : GiveBackTokensSince(consumed, 0);
    CLinkageMark mark;
    return ParseMemberLoop(scope);
}
