// Typedefs: "typedef" decl-specifiers declarator {"," declarator} ";", one
// typedef record per declarator.
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/qualified_names.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/scope_entries.h"
#include "preprocessor/token_stream.h"

namespace {

// The specifiers a typedef may not carry; the last one written is named.
constexpr uint32_t TypedefRefusedSpecifiers = SpecStorageGroup | SpecInline;

// Once "typedef" is read every error is reported here; parsing goes on after
// the last token read.
ParseOutcome ReportTypedefError(const ErrorRecord& error) {
    return ReportDiagnostic(error) ? ParseStop : ParseParsed;
}

// The rules on one declarator's name, type and specifiers; false with the
// error stored at the name. `owner` is where the typedef would be entered.
bool CheckTypedefDeclarator(SymbolRecord* scope, SymbolRecord* owner, const Token& name,
                            uint32_t flags, ErrorRecord& error) {
    if (!IsIdentifierNotKeyword(name.text.c_str())) {
        SetErrorAtToken(error, kOperatorAsTypeAlias, name);
        return false;
    }
    if (const char* keyword = LastSpecifierKeyword(flags, TypedefRefusedSpecifiers)) {
        // The message names the specifier, so it is the first text too.
        SetErrorAtToken(error, kSpecifierOnTypeDefinition, name);
        error.firstText = keyword;
        error.secondText = keyword;
        return false;
    }
    if (owner != scope) {
        // The message names the owner, so it is the first text too.
        SetErrorAtToken(error, kMemberInTypeDefinition, name);
        error.firstText = owner->name;
        error.secondText = owner->name;
        return false;
    }
    return !NameClashesWithClassOrBase(name, scope, error) &&
           !NameExistsInScope(name, owner, error);
}

// One declarator from the specifier type, entered as a typedef record.
ParseOutcome DeclareTypedef(SymbolRecord* scope, ErrorRecord& error, const TypeDesc& specifierType,
                            uint32_t flags, std::vector<Token>& consumed) {
    TypeDesc type = specifierType;
    Token name;
    SymbolRecord* qualifier = nullptr;
    uint32_t kind = 0;
    ParseOutcome r = ReadCheckedDeclarator(scope, error, type, name, &qualifier, kind, 1, consumed,
                                           0, 1, nullptr, 0);
    if (r == ParseWrong || r > 0) return ReportTypedefError(error) ? ParseStop : ParseWrong;
    if (r < 0) return r;
    SymbolRecord* owner = qualifier ? qualifier : scope;
    if (!CheckTypedefDeclarator(scope, owner, name, flags, error))
        return ReportTypedefError(error) ? ParseStop : ParseWrong;
    if (type.category == CategoryNone) AssignTypeDescHead(type, MakeFundamentalType(KindInt));
    SymbolRecord& t = EnterNamedRecord(*owner, SymTypedef, name);
    t.type = type;
    return ParseParsed;
}

}  // namespace

ParseOutcome ParseTypedef(SymbolRecord* scope, ErrorRecord& error) {
    std::vector<Token> consumed;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != KwTypedef) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(consumed, 0);
    }
    TypeDesc specifierType;
    uint32_t flags = 0;
    ParseOutcome r =
        ReadDeclSpecifierSequence(scope, error, specifierType, flags, consumed, 1, nullptr, 0);
    if (r == ParseWrong || r > 0) return ReportTypedefError(error);
    if (r < 0) return r;
    for (;;) {
        r = DeclareTypedef(scope, error, specifierType, flags, consumed);
        // A reported error lets parsing go on where it stands.
        if (r == ParseWrong) return ParseParsed;
        if (r < 0) return r;
        if (!(t = NextParserToken(consumed))) return ParseEnd;
        if (t->kind == PunctSemicolon) return ParseParsed;
        if (t->kind != PunctComma) {
            SetErrorAtToken(error, kExpectedOtherToken, *t);
            error.secondText = ";";
            return ReportTypedefError(error);
        }
    }
}
