// Using-directives ("using" "namespace" name ";") and using-declarations
// ("using" qualified-name ";"): a class-scope declaration becomes a member
// record of its own; elsewhere the named entity joins the scope's list.
#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/expected_tokens.h"
#include "parser/declarations/scope_entries.h"
#include "preprocessor/token_stream.h"

namespace {

// What one using statement has read.
struct UsingState {
    SymbolRecord* scope;
    ErrorRecord& error;
    std::vector<Token> consumed;
    Token name;
    SymbolRecord* found = nullptr;
    BasePath path;  // class form: the classes from the scope's class to the member's
};

// Outcomes of the steps: go on with the next step; the statement is over (an
// error was reported and recovered from); no base-class qualifier stands here.
// -1 and -3 are passed up as they are.
constexpr ParseOutcome Continue = 0;
constexpr ParseOutcome Handled = 1;
constexpr ParseOutcome NoBaseQualifier = 2;

// Reports the stored error and recovers.
ParseOutcome Fail(UsingState& s) {
    ParseOutcome r = ReportAndRecover(s.error);
    return r == ParseParsed ? Handled : r;
}

// A step's outcome as ParseUsing returns it: a handled statement has parsed.
ParseOutcome Finish(ParseOutcome r) { return r == Handled ? ParseParsed : r; }

// A reader's outcome: negative is returned, positive (or -2) reported.
ParseOutcome ReaderOutcome(UsingState& s, ParseOutcome r) {
    if (r == ParseStop || r == ParseEnd) return r;
    return r == ParseParsed ? Continue : Fail(s);
}

// The member name in the qualifying scope: an operator-function name by a
// plain lookup in it (86 when missing), any other name with its bases too.
ParseOutcome ReadMemberName(UsingState& s, SymbolRecord* qualifier) {
    ParseOutcome r = ReadOperatorFunctionName(s.consumed, s.error, s.scope, s.name);
    if (r == ParseParsed) {
        s.found = LookupOwnName(s.name.text.c_str(), qualifier);
        if (s.found) return Continue;
        SetErrorAtToken(s.error, kOperatorNotAMember, s.name);
        s.error.relatedSymbol = qualifier;
        return Fail(s);
    }
    const ParseOutcome noOperatorName = 1;
    if (r != noOperatorName) return ReaderOutcome(s, r);
    BasePath* path = qualifier->kind == SymClass ? &s.path : nullptr;
    r = ReadNameAndLookup(qualifier, LookupInherited, s.scope, s.error, s.name, s.consumed,
                          &s.found, nullptr, path, nullptr);
    return ReaderOutcome(s, r);
}

// "namespace" read: [qualification] name of a namespace.
ParseOutcome ReadDirectiveTarget(UsingState& s) {
    SymbolRecord* qualifier = ParseQualifiedName(s.consumed, s.scope);
    ParseOutcome r = ReadNameAndLookup(qualifier ? qualifier : s.scope,
                                       qualifier ? LookupMembers : LookupTypeName, s.scope, s.error,
                                       s.name, s.consumed, &s.found, nullptr, nullptr, nullptr);
    if ((r = ReaderOutcome(s, r)) != Continue) return r;
    if (s.found->kind == SymNamespace) return Continue;
    SetErrorAtToken(s.error, kNotANamespace, s.name);
    s.error.relatedSymbol = s.found;
    return Fail(s);
}

// The class form: the member M of a base class named through base qualifiers.
ParseOutcome ReadClassMember(UsingState& s) {
    BasePath qualification;
    SymbolRecord* qualifier = ParseQualifiedNameFrom(s.consumed, nullptr, s.scope, &qualification);
    if (!qualifier) return NoBaseQualifier;
    ParseOutcome r = ReadMemberName(s, qualifier);
    if (r != Continue) return r;
    SymbolRecord* m = s.found;
    if (m->kind != SymVariable) {
        SetErrorAtToken(s.error, kNotADataOrFunctionMember, s.name);
        s.error.secondText = qualifier->name;
        s.error.relatedSymbol = m;
        return Fail(s);
    }
    SymbolRecord* holder = m->parent;
    if (holder && holder->kind == SymClass && NamesMatchIgnoringTilde(m->name, holder->name)) {
        SetErrorAtToken(s.error, kExplicitConstructorCall, s.name);
        return Fail(s);
    }
    if (m->parent != qualifier) s.path.push_back(qualifier);
    s.path.insert(s.path.end(), qualification.begin(), qualification.end());
    if (!IsCallableSymbol(*m) && !CheckMemberAccess(s.scope, m, s.path, s.scope)) {
        SetErrorAtToken(s.error, kInaccessibleMember, s.name);
        s.error.secondText = s.name.text;
        return Fail(s);
    }
    return Continue;
}

// The namespace form: a qualification naming a namespace (or the global
// space), then any member of it.
ParseOutcome ReadNamespaceMember(UsingState& s) {
    SymbolRecord* qualifier = ParseQualifiedName(s.consumed, s.scope);
    if (!qualifier) {
        Token* t = NextParserToken(s.consumed);
        if (!t) return ParseEnd;
        SetErrorAtToken(s.error, kUnexpectedToken, *t);
        return Fail(s);
    }
    if (qualifier->kind != SymNamespace && qualifier->kind != SymGlobalSpace) {
        SetErrorAtPosition(s.error, kNotANamespace, CurrentTokenPosition);
        s.error.firstText = qualifier->name;
        s.error.relatedSymbol = qualifier;
        return Fail(s);
    }
    return ReadMemberName(s, qualifier);
}

// The ";" that ends the statement (5 otherwise).
ParseOutcome ReadSemicolon(UsingState& s) {
    ParseOutcome r = ReadExpectedToken(s.error, s.consumed, PunctSemicolon, ";");
    return r > 0 ? Fail(s) : r;
}

// Enters what a using-declaration names: a member record in a class, the
// scope's using-declaration list elsewhere. The ";" has been read: a refused
// name is reported without skipping, so the next member is not lost.
ParseOutcome EnterUsingDeclaration(UsingState& s, bool classForm) {
    if (NameClashesWithClassOrBase(s.name, s.scope, s.error) ||
        NameExistsInScope(s.name, s.scope, s.error))
        return ReportDiagnostic(s.error) ? ParseStop : Handled;
    if (!classForm) {
        s.scope->recordList.push_back(s.found);
        return Continue;
    }
    SymbolRecord& alias = EnterNamedRecord(*s.scope, SymUsingDeclaration, s.name);
    UsingTarget(alias) = s.found;
    alias.recordList = s.path;
    return Continue;
}

// After "using": a using-declaration of either form.
ParseOutcome ParseUsingDeclaration(UsingState& s) {
    ParseOutcome r = s.scope->kind == SymClass ? ReadClassMember(s) : NoBaseQualifier;
    const bool classForm = r != NoBaseQualifier;
    if (!classForm) r = ReadNamespaceMember(s);
    if (r != Continue) return r;
    if ((r = ReadSemicolon(s)) != Continue) return r;
    return EnterUsingDeclaration(s, classForm);
}

// After "using" "namespace": the directive.
ParseOutcome ParseUsingDirective(UsingState& s) {
    ParseOutcome r = ReadDirectiveTarget(s);
    if (r != Continue) return r;
    if ((r = ReadSemicolon(s)) != Continue) return r;
    s.scope->usingDirectives.push_back(s.found);
    return Continue;
}

}  // namespace

ParseOutcome ParseUsing(SymbolRecord* scope, ErrorRecord& error) {
    UsingState s{scope, error, {}, {}, nullptr, {}};
    Token* t = NextParserToken(s.consumed);
    if (!t) return ParseEnd;
    if (t->kind != KwUsing) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(s.consumed, 0);
    }
    size_t afterUsing = s.consumed.size();
    if (!(t = NextParserToken(s.consumed))) return ParseEnd;
    if (t->kind == KwNamespace) return Finish(ParseUsingDirective(s));
    GiveBackTokensSince(s.consumed, afterUsing);
    return Finish(ParseUsingDeclaration(s));
}
