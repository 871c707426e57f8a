// Access specifiers ("public:") and access declarations ("Base::name;"), two
// member forms of a class body.
#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "core/type_queries.h"
#include "parser/declarations/class_parser.h"
#include "parser/declarations/declaration_services.h"
#include "preprocessor/token_stream.h"

namespace {

struct AccessWord {
    const char* text;
    AccessKind access;
};
const AccessWord AccessWords[] = {
    {"public", AccessPublic}, {"private", AccessPrivate}, {"protected", AccessProtected}};

// The member an access declaration names, with the path it was found along.
struct NamedMember {
    SymbolRecord* qualifier = nullptr;
    BasePath qualifierPath;  // classes passed by the qualifiers, above the qualifier
    Token name;
    SymbolRecord* member = nullptr;
    BasePath path;           // from the member's class to a direct base of the class
};

// The member after "Q ::": an operator function of Q, or a member of Q or
// its bases. 0 found; positive fails with the error stored; negative passes up.
ParseOutcome ReadQualifiedMember(SymbolRecord* cls, ErrorRecord& error,
                                 std::vector<Token>& consumed, NamedMember& m) {
    ParseOutcome r = ReadOperatorFunctionName(consumed, error, cls, m.name);
    if (r == ParseStop || r == ParseEnd) return r;
    if (r == ParseWrong || r > 1) return r > 1 ? r : 1;
    if (r == ParseParsed) {
        m.member = LookupOwnName(m.name.text.c_str(), m.qualifier);
        if (m.member) return ParseParsed;
        SetErrorAtToken(error, kOperatorNotAMember, m.name);
        error.relatedSymbol = m.qualifier;
        return 1;
    }
    return ReadNameAndLookup(m.qualifier, LookupInherited, cls, error, m.name, consumed,
                             &m.member, nullptr, &m.path, nullptr);
}

// The member is a constructor or destructor of its class.
bool IsConstructorOrDestructor(const SymbolRecord& member) {
    const SymbolRecord* owner = member.parent;
    if (!owner || owner->kind != SymClass) return false;
    return NamesMatchIgnoringTilde(member.name, owner->name);
}

// The refusals of a complete access declaration; code 0 when none applies.
// The error's code and texts are set, the position is the caller's.
uint32_t RefuseAccessDeclaration(SymbolRecord* cls, const NamedMember& m, ErrorRecord& error) {
    const std::string& name = m.name.text;
    SymbolRecord* member = m.member;
    if (member->kind != SymVariable) {
        error.secondText = m.qualifier->name;
        error.relatedSymbol = member;
        return kNotADataOrFunctionMember;
    }
    if (IsConstructorOrDestructor(*member)) return kExplicitConstructorCall;
    if (!IsFunctionType(member->type) && !CheckMemberAccess(cls, member, m.path, cls)) {
        error.secondText = name;
        return kInaccessibleMember;
    }
    if (IsNameOfClassOrBase(name, cls, error)) return error.code;
    if (SymbolRecord* earlier = FindChildByName(*cls, name)) {
        error.relatedSymbol = earlier;
        return kDuplicateSymbol;
    }
    return 0;
}

// The path from the member's class to a direct base of the class: the steps
// below the qualifier, the qualifier, then the classes the qualifiers passed.
void CompletePath(NamedMember& m) {
    if (m.member->parent != m.qualifier) m.path.push_back(m.qualifier);
    m.path.insert(m.path.end(), m.qualifierPath.begin(), m.qualifierPath.end());
}

// The SymUsingDeclaration record that makes the member a member of the class.
void DeclareAccess(SymbolRecord* cls, const NamedMember& m) {
    SymbolRecord& u = AppendChildRecord(*cls, SymUsingDeclaration, m.name.text);
    EnterChildName(*cls, u);
    u.definitionFile = m.name.file;
    u.definitionLine = m.name.line;
    UsingTarget(u) = m.member;
    u.recordList = m.path;
}

}  // namespace

bool AccessOfKeyword(const std::string& text, AccessKind& access) {
    for (const AccessWord& w : AccessWords) {
        if (text != w.text) continue;
        access = w.access;
        return true;
    }
    return false;
}

ParseOutcome ParseAccessSpecifier(SymbolRecord* cls, ErrorRecord& error) {
    std::vector<Token> consumed;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    AccessKind access = AccessPublic;
    if (!AccessOfKeyword(t->text, access)) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(consumed, 0);
    }
    if (!(t = NextParserToken(consumed))) return ParseEnd;
    if (t->kind != PunctColon) {
        SetErrorAtToken(error, kExpectedOtherToken, *t);
        error.secondText = ":";
        return GiveBackTokensSince(consumed, 0);
    }
    cls->defaultAccess = access;
    return ParseParsed;
}

ParseOutcome ParseAccessDeclaration(SymbolRecord* cls, ErrorRecord& error) {
    std::vector<Token> consumed;
    NamedMember m;
    m.qualifier = ParseQualifiedNameFrom(consumed, cls, cls, &m.qualifierPath);
    if (!m.qualifier) {
        Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(consumed, 0);
    }
    ParseOutcome r = ReadQualifiedMember(cls, error, consumed, m);
    if ((r = ExpectSemicolonAfter(r, consumed, error)) != ParseParsed) return r;
    // After the ";" the construct is certain: its errors are reported here.
    CompletePath(m);
    SetErrorAtToken(error, 0, m.name);
    if (uint32_t code = RefuseAccessDeclaration(cls, m, error)) {
        error.code = code;
        return ReportDiagnostic(error) ? ParseStop : ParseParsed;
    }
    DeclareAccess(cls, m);
    return ParseParsed;
}
