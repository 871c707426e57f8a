/*
 * Reads names from the parser's token stream and turns them into symbols. ReadNameAndLookup
 * handles a single name: it reads the token, looks it up in the given mode and, when a template is
 * found, hands over to ResolveTemplateName for the arguments. The two qualifier readers call it in
 * a loop, once per component, and keep a token mark up to which the input is accepted. Tokens past
 * that mark go back to the stream, so the caller can read the final name itself. The vector of
 * consumed tokens is the shared record that makes this undo possible.
 */
#include "core/qualified_names.h"

#include <cstring>

#include "core/diagnostic_codes.h"
#include "core/internal_names.h"
#include "core/stage_seam.h"
#include "core/templates.h"
#include "core/type_queries.h"

namespace {

// Diagnostic codes of the name reader.

void SetErrorAtToken(ErrorRecord& error, uint32_t code, const Token& at, SymbolRecord* related) {
    SetErrorAt(error, code, at.file, static_cast<uint32_t>(at.line),
               static_cast<uint32_t>(at.column));
    error.firstText = at.text;
    error.relatedSymbol = related;
}

bool IsTemplateRecord(const SymbolRecord* r) {
    return r && (r->kind == SymClassTemplate || r->kind == SymFunctionTemplate);
}

// A type argument that names an unbound template parameter or depends on one.
const ExprNode* FirstDependentArgument(const std::vector<ExprNode>& arguments) {
    // Value arguments are skipped, whatever they hold. The returned pointer refers into the
    // caller's vector, so it is valid only while that vector is left unchanged.
    for (const ExprNode& a : arguments) {
        if (a.kind != NodeTypeArgument) continue;
        uint32_t c = a.type.category;
        if (c == CategoryTemplateParameter || c == CategoryDependentMember ||
            c == CategoryTemplateInstance)
            return &a;
    }
    return nullptr;
}

// Instantiates the template, or the next template of the same name in its scope
// that accepts the arguments; null with the error stored when none does.
SymbolRecord* InstantiateNamedTemplate(SymbolRecord* templ, ErrorRecord& error,
                                       const std::vector<ExprNode>& arguments,
                                       SymbolRecord* argumentScope) {
    for (SymbolRecord* t = templ; t; t = FindMemberNodeByName(*t)) {
        if (!IsTemplateRecord(t)) continue;
        // A fresh copy for each candidate, since defaults added for a template that then fails
        // must not be passed to the next one.
        std::vector<ExprNode> attempt = arguments;  // extended with the defaults used
        if (SymbolRecord* instance = InstantiateTemplate(t, error, attempt, argumentScope))
            return instance;
    }
    return nullptr;
}

// The template named by the token, with arguments when "<" follows. 0 sets the
// result; a positive value means the read failed with the error stored.
ParseOutcome ResolveTemplateName(SymbolRecord* templ, SymbolRecord* argumentScope,
                                 ErrorRecord& error, Token& nameToken,
                                 std::vector<Token>& consumed, SymbolRecord** result,
                                 std::vector<ExprNode>* templateArgs) {
    if (templateArgs) templateArgs->clear();
    std::vector<ExprNode> arguments;
    ParseOutcome r = ParseTemplateArgumentList(argumentScope, error, consumed, arguments);
    if (r == ParseWrong) return 1;
    if (r < 0) return r;
    if (r > 0) {
        *result = templ;  // no "<": the template itself
        return ParseParsed;
    }
    // Nothing can be instantiated while an argument is still dependent. A class template is
    // returned as itself, with its arguments saved for later. For a function template the result
    // is the record of the first dependent argument, or the template when that argument is a
    // dependent member or has no record.
    if (const ExprNode* dependent = FirstDependentArgument(arguments)) {
        if (templ->kind == SymClassTemplate) {
            *result = templ;
            if (templateArgs) *templateArgs = arguments;
        } else {
            SymbolRecord* named = dependent->type.base.record;
            *result = named && dependent->type.category != CategoryDependentMember ? named : templ;
        }
        return ParseParsed;
    }
    // Marks the position as unset. If instantiation fails and the mark is still there, the error
    // gets the position of the template's name; a position stored deeper down is kept.
    error.file = -1;
    SymbolRecord* instance = InstantiateNamedTemplate(templ, error, arguments, argumentScope);
    if (!instance) {
        if (error.file == -1) {
            error.file = nameToken.file;
            error.line = static_cast<uint32_t>(nameToken.line);
            error.column = static_cast<uint32_t>(nameToken.column);
        }
        return 1;
    }
    *result = instance;
    // The caller's token now carries the instance's name, so later users of nameToken see the
    // instance and not the template.
    SetTokenText(nameToken, instance->name);
    return ParseParsed;
}

// The code of a name that lookup did not find, by mode.
uint32_t NotFoundCode(uint32_t mode) {
    if (mode == LookupMembers || mode == LookupInherited) return kNotAMember;
    if (mode == LookupInitialiser) return kNotADirectBaseOrMember;
    return kUnknownIdentifier;
}

// Reads one token and tells whether it is "::"; it stays consumed either way.
bool ReadScopeOperator(std::vector<Token>& consumed) {
    // Callers rely on their own mark to undo this read, because a token that is not "::" has been
    // taken from the stream too.
    Token* t = NextParserToken(consumed);
    return t && t->kind == PunctScope;
}

// The component of a qualifier as the scope it opens, or null when it opens none.
SymbolRecord* QualifyingScopeOf(SymbolRecord* component) {
    if (!component) return nullptr;
    // A typedef or bound parameter opens the class of its type. A parameter that is unbound, or
    // bound to a template instance, stands for itself. Templates fall to the default, so a class
    // template left with dependent arguments, as in "V<T>::", ends the qualifier in
    // ParseQualifiedName.
    switch (component->kind) {
    case SymClass:
    case SymNamespace:
        return component;
    case SymTemplateTypeParam:
        if (component->type.category == CategoryNone ||
            component->type.category == CategoryTemplateInstance)
            return component;
        return GetClassOfType(component->type);
    case SymTypedef:
        return GetClassOfType(component->type);
    default:
        return nullptr;
    }
}

// The nearest class around the scope, the scope itself included.
SymbolRecord* NearestClass(SymbolRecord* scope) {
    while (scope && scope->kind != SymClass) scope = scope->parent;
    return scope;
}

}  // namespace

bool IsIdentifierNotKeyword(const char* text) {
    return text && ClassifyTokenText(text, std::strlen(text)) == TokenIdentifier;
}

ParseOutcome ReadNameAndLookup(SymbolRecord* scope, uint32_t mode, SymbolRecord* argumentScope,
                               ErrorRecord& error, Token& nameToken, std::vector<Token>& consumed,
                               SymbolRecord** result, const EnumeratorEntry** enumerator,
                               BasePath* path, std::vector<ExprNode>* templateArgs) {
    SymbolRecord* localResult = nullptr;
    if (!result) result = &localResult;
    *result = nullptr;
    size_t mark = consumed.size();
    const Token* next = PeekParserToken();
    if (!next) return ParseEnd;
    if (next->kind != TokenIdentifier) {
        SetErrorAtToken(error, kInvalidIdentifier, *next, nullptr);
        if (enumerator) *enumerator = nullptr;
        return 1;  // left unread
    }
    nameToken = *NextParserToken(consumed);
    // Without a scope the name is only read: the outcome is success although the result stays
    // null.
    if (!scope) return ParseParsed;

    ParseOutcome failed = 0;
    if (mode == LookupInitialiser) {
        // A base named in an initialiser list may be a template instance.
        std::vector<ExprNode> arguments;
        // A positive outcome means no argument list follows, and the plain name is looked up.
        // After a parsed list the name is rebuilt with its arguments, and that is the text
        // LookupName searches for.
        ParseOutcome r = ParseTemplateArgumentList(argumentScope, error, consumed, arguments);
        if (r == ParseWrong) failed = 1;
        else if (r < 0) return r;
        else if (r == 0) {
            std::string templateName = nameToken.text;
            MakeTemplateInstanceName(nameToken.text, templateName, arguments);
        }
    }
    if (!failed) {
        uint8_t ambiguous = 0;
        *result = LookupName(nameToken.text.c_str(), scope, mode, enumerator, path, &ambiguous);
        // Ambiguity is an error in these two modes only; in the others the flag is ignored and the
        // symbol found is used.
        if ((mode == LookupInherited || mode == LookupUnqualified) && ambiguous) {
            SetErrorAtToken(error, kAmbiguousInBases, nameToken, nullptr);
            failed = 1;
        } else if (!*result) {
            uint32_t code = NotFoundCode(mode);
            // The two member codes also record the scope that was searched; an unknown identifier
            // has no related symbol.
            SetErrorAtToken(error, code, nameToken, code == kUnknownIdentifier ? nullptr : scope);
            failed = 1;
        } else if (IsTemplateRecord(*result)) {
            ParseOutcome r = ResolveTemplateName(*result, argumentScope, error, nameToken, consumed,
                                                 result, templateArgs);
            if (r < 0) return r;
            failed = r;
        }
    }
    if (!failed) return ParseParsed;
    *result = nullptr;
    if (enumerator) *enumerator = nullptr;
    // Undoes the name and an argument list read after it, and returns the outcome of that as the
    // "not this construct" result. The negative outcomes above return earlier and leave the tokens
    // consumed.
    return GiveBackTokensSince(consumed, mark);
}

// Works by trial: a component counts only once its "::" has been read and its scope accepted. For
// "A::B::c", the mark moves to 2 after "A::" and to 4 after "B::"; c has no "::" behind it, so it
// is given back with the token after it, and B is returned. A lone "::x" returns the global space
// with x unread.
SymbolRecord* ParseQualifiedName(std::vector<Token>& consumed, SymbolRecord* scope) {
    SymbolRecord* qualifier = nullptr;
    const Token* t = PeekParserToken();
    if (!t) return nullptr;
    if (t->kind == PunctScope) {
        NextParserToken(consumed);
        qualifier = &GlobalSpace;
    } else if (t->kind != TokenIdentifier) {
        return nullptr;  // no name to qualify with
    }
    size_t committed = consumed.size();

    for (;;) {
        // Errors here are dropped on purpose, since a component that does not resolve merely ends
        // the qualifier.
        ErrorRecord scratch;
        Token nameToken;
        SymbolRecord* component = nullptr;
        ParseOutcome r;
        if (!qualifier) {
            r = ReadNameAndLookup(scope, LookupTypeName, scope, scratch, nameToken, consumed,
                                  &component, nullptr, nullptr, nullptr);
        } else if (qualifier->kind == SymTemplateTypeParam &&
                   qualifier->type.category == CategoryNone) {
            // Nothing is known inside an unbound parameter: the parameter qualifies.
            r = ReadNameAndLookup(nullptr, LookupMembers, scope, scratch, nameToken, consumed,
                                  nullptr, nullptr, nullptr, nullptr);
            // The name after an unbound parameter is accepted without lookup, and the parameter
            // remains the qualifier however many components follow.
            component = qualifier;
        } else {
            r = ReadNameAndLookup(qualifier, LookupMembers, scope, scratch, nameToken, consumed,
                                  &component, nullptr, nullptr, nullptr);
        }
        if (r != ParseParsed) break;
        SymbolRecord* next = QualifyingScopeOf(component);
        if (!next || !ReadScopeOperator(consumed)) break;
        // Lookup inside a class needs it instantiated first. On failure the mark has not moved
        // yet, so this component and its "::" are given back.
        if (next->kind == SymClass && EnsureClassInstantiated(next)) break;
        committed = consumed.size();
        qualifier = next;
    }
    GiveBackTokensSince(consumed, committed);
    return qualifier;
}

// Each base is looked up as a direct base of the one before it. From class A, "B::C::D::x" puts B
// into the path, then C in front of it, and returns D with x unread. The returned base itself is
// not in the path, and null means that no qualifier was read.
SymbolRecord* ParseQualifiedNameFrom(std::vector<Token>& consumed, SymbolRecord* start,
                                     SymbolRecord* scope, BasePath* path) {
    SymbolRecord* cls = start ? start : NearestClass(scope);
    if (!cls) return nullptr;
    size_t committed = consumed.size();
    SymbolRecord* previous = nullptr;
    for (;;) {
        ErrorRecord scratch;
        Token nameToken;
        SymbolRecord* component = nullptr;
        if (ReadNameAndLookup(cls, LookupDirectBase, scope, scratch, nameToken, consumed,
                              &component, nullptr, nullptr, nullptr) != ParseParsed)
            break;
        if (!ReadScopeOperator(consumed)) break;
        if (previous && path) path->insert(path->begin(), previous);
        committed = consumed.size();
        previous = component;
        cls = component;
    }
    GiveBackTokensSince(consumed, committed);
    return previous;
}
