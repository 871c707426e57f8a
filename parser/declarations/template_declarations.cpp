// Template declarations: "template" "<" parameters ">" and a class or function
// declaration, kept as a template record whose declaration is saved as tokens
// for instantiation to replay.
#include "parser/declarations/template_declarations.h"

#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "core/symbol_record.h"
#include "core/templates.h"
#include "core/type_queries.h"
#include "parser/declarations/class_parser.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/expected_tokens.h"
#include "parser/declarations/type_comparison.h"
#include "preprocessor/token_stream.h"

namespace {

// One template declaration being read. The new record waits in `holder` (with
// the scope as its parent) until the declaration is complete, so that a
// declaration that fails leaves no record behind.
struct TemplateDeclaration {
    SymbolRecord* scope;
    ErrorRecord& error;
    std::vector<Token> consumed;
    SymbolRecord holder;
    SymbolRecord* templ = nullptr;  // the new record, or the earlier declaration it completes
    size_t savedStart = 0;          // the first token of the saved declaration
};

// Gives back every token read and counts them with a callee's count.
ParseOutcome Refuse(TemplateDeclaration& d, ParseOutcome calleeCount = 0) {
    return GiveBackTokensSince(d.consumed, 0) + calleeCount;
}

// The answer to a reader's result other than 0: -2 is reported and skipped.
ParseOutcome ReaderFailed(TemplateDeclaration& d, ParseOutcome r) {
    if (r == ParseWrong) return ReportAndSkip(d.error);
    if (r < 0) return r;
    return Refuse(d, r);
}

ParseOutcome RefuseAt(TemplateDeclaration& d, uint32_t code, const Token& at,
                      SymbolRecord* related = nullptr) {
    SetErrorAtToken(d.error, code, at);
    d.error.relatedSymbol = related;
    return Refuse(d);
}

void SetDefinitionPosition(SymbolRecord& r, const Token& name) {
    r.definitionFile = name.file;
    r.definitionLine = name.line;
}

// Names the template and saves its declaration's tokens (unless `keepTokens`);
// a new record joins the scope here, entered under its name when none is.
void CompleteTemplate(TemplateDeclaration& d, const std::string& name, bool keepTokens) {
    SymbolRecord& t = *d.templ;
    if (!keepTokens) t.savedTokens.assign(d.consumed.begin() + d.savedStart, d.consumed.end());
    if (&t != &d.holder.children.front()) {
        EnterChildName(*d.scope, t);
        return;
    }
    t.name = name;
    MoveChildRecord(d.holder, d.holder.children.begin(), *d.scope);
}

// Reads the rest of a function template's declaration from `t`: a ";", a body
// "{" ... "}", or up to a "}" of the enclosing block (given back).
ParseOutcome SkipFunctionTemplateRest(std::vector<Token>& consumed, Token* t) {
    if (t->kind == PunctSemicolon) return ParseParsed;
    int depth = 0;
    for (;;) {
        if (t->kind == PunctOpenBrace) {
            ++depth;
        } else if (t->kind == PunctCloseBrace) {
            if (depth == 0) {
                GiveBackTokensSince(consumed, consumed.size() - 1);
                return ParseParsed;
            }
            if (--depth == 0) return ParseParsed;
        } else if (t->kind == PunctSemicolon && depth == 0) {
            return ParseParsed;
        }
        if (!(t = NextParserToken(consumed))) return ParseEnd;
    }
}

// 1 when every parameter is a type parameter some function parameter mentions.
uint32_t MarkDeducibleParameters(SymbolRecord& templ, const TypeDesc& type) {
    if (!type.modifiers.empty() && type.modifiers.front().kind == ModFunction) {
        const std::vector<ParamDesc>& parameters = type.modifiers.front().parameters;
        for (size_t i = 0; i < parameters.size(); ++i)
            MarkTemplateClassNodes(parameters[i].type, static_cast<int32_t>(i),
                                   parameters[i].type);
    }
    for (const SymbolRecord& p : templ.children)
        if (p.kind != SymTemplateTypeParam || DeducingParameter(p) == NoDeducingParameter) return 0;
    return 1;
}

// A function template's declaration without a body: its saved tokens end at the ";".
bool DeclaresOnly(const SymbolRecord& templ) {
    return !templ.savedTokens.empty() && templ.savedTokens.back().kind == PunctSemicolon;
}

// `type` as the template `to` spells it: each parameter of `from` that it
// mentions becomes the parameter of `to` at the same place.
void RenameTemplateParameters(TypeDesc& type, const SymbolRecord& from, const SymbolRecord& to);

SymbolRecord* CounterpartOf(SymbolRecord* p, const SymbolRecord& from, const SymbolRecord& to) {
    auto there = to.children.begin();
    for (const SymbolRecord& here : from.children) {
        if (there == to.children.end()) break;
        if (&here == p) return const_cast<SymbolRecord*>(&*there);
        ++there;
    }
    return p;
}

void RenameInNode(ExprNode& node, const SymbolRecord& from, const SymbolRecord& to) {
    RenameTemplateParameters(node.type, from, to);
    if (node.valueClass == ValueNamed && node.value.symbol)
        node.value.symbol = CounterpartOf(node.value.symbol, from, to);
    for (ExprNode& child : node.children) RenameInNode(child, from, to);
}

void RenameTemplateParameters(TypeDesc& type, const SymbolRecord& from, const SymbolRecord& to) {
    if (type.base.record && type.category != CategoryFundamental)
        type.base.record = CounterpartOf(type.base.record, from, to);
    for (ExprNode& argument : type.templateArgs) RenameInNode(argument, from, to);
    for (TypeModifier& m : type.modifiers) {
        if (m.kind == ModClassMember && m.argument.record)
            m.argument.record = CounterpartOf(m.argument.record, from, to);
        for (ParamDesc& parameter : m.parameters) RenameTemplateParameters(parameter.type, from, to);
    }
}

// The earlier declaration (without a body) of the same function template that
// a definition completes: the same name in the scope, alike parameter lists and
// the same signature once its parameters are named as the earlier ones.
SymbolRecord* EarlierDeclaration(TemplateDeclaration& d, const std::string& name) {
    for (SymbolRecord& earlier : d.scope->children) {
        if (earlier.kind != SymFunctionTemplate || earlier.name != name || !DeclaresOnly(earlier) ||
            !SameTemplateParameterLists(*d.templ, earlier))
            continue;
        TypeDesc renamed = d.templ->type;
        RenameTemplateParameters(renamed, *d.templ, earlier);
        if (CompareFunctionSignatures(renamed, earlier.type) == SignaturesIdentical) return &earlier;
    }
    return nullptr;
}

// A definition completes an earlier declaration as a function definition
// completes its declaration: the earlier template takes this one's parameter
// names, type and (in CompleteTemplate) its tokens, so that one template stays.
void CompleteEarlierDeclaration(TemplateDeclaration& d, SymbolRecord& earlier) {
    auto renamed = d.templ->children.begin();
    for (SymbolRecord& p : earlier.children)
        if (renamed != d.templ->children.end()) p.name = (renamed++)->name;
    RebuildChildNameMap(earlier, false);
    RenameTemplateParameters(d.templ->type, *d.templ, earlier);
    earlier.type = d.templ->type;
    earlier.definitionFile = d.templ->definitionFile;
    earlier.definitionLine = d.templ->definitionLine;
    d.templ = &earlier;
}

// function-template: decl-specifiers declarator (";" | body)
ParseOutcome ParseFunctionTemplate(TemplateDeclaration& d) {
    SymbolRecord& t = *d.templ;
    t.kind = SymFunctionTemplate;
    bool classBody = d.scope->kind == SymClass;
    TypeDesc type;
    uint32_t flags = 0, kind = 0;
    Token name;
    SymbolRecord* qualifier = nullptr;
    ParseOutcome r;
    {
        TemplateParametersInScope visible(t);
        r = ReadDeclSpecifierSequence(d.scope, d.error, type, flags, d.consumed, 1,
                                      classBody ? d.scope->name.c_str() : nullptr, 0);
    }
    if (r != ParseParsed) return ReaderFailed(d, r);
    {
        TemplateParametersInScope visible(t);
        r = ReadCheckedDeclarator(d.scope, d.error, type, name, &qualifier, kind, 0, d.consumed,
                                  classBody ? 1 : 0, 1, d.scope, 0);
    }
    if (r != ParseParsed) return ReaderFailed(d, r);
    if (kind == DeclaresDestructor) return RefuseAt(d, kTemplateDestructor, name);
    if (kind != DeclaresFunction && kind != DeclaresConstructor &&
        kind != DeclaresOperatorFunction)
        return RefuseAt(d, kBadTemplateKind, name);
    SymbolRecord* lookupScope = qualifier ? qualifier : d.scope;
    SymbolRecord* found = LookupOwnName(name.text.c_str(), lookupScope);
    if (found && !IsCallableSymbol(*found)) return RefuseAt(d, kDuplicateSymbol, name, found);
    SetDefinitionPosition(t, name);
    if (qualifier && qualifier != d.scope) return RefuseAt(d, kNotAMember, name, qualifier);
    DeducibleFlag(t) = MarkDeducibleParameters(t, type);
    t.type = type;
    Token* next = NextParserToken(d.consumed);
    if (!next) return ParseEnd;
    t.state = StateDefined;
    bool definition = next->kind != PunctSemicolon;
    if ((r = SkipFunctionTemplateRest(d.consumed, next)) != ParseParsed) return r;
    SymbolRecord* earlier = definition ? EarlierDeclaration(d, name.text) : nullptr;
    if (earlier) CompleteEarlierDeclaration(d, *earlier);
    CompleteTemplate(d, name.text, false);
    if (earlier) DefineDeclaredFunctionInstances(earlier);
    return ParseParsed;
}

// The class template's name, possibly qualified, and the record it names.
ParseOutcome ReadClassTemplateName(TemplateDeclaration& d, Token& name, SymbolRecord** found) {
    TemplateParametersInScope visible(*d.templ);
    if (SymbolRecord* qualifier = ParseQualifiedName(d.consumed, d.scope))
        return ReadNameAndLookup(qualifier, LookupMembers, d.scope, d.error, name, d.consumed,
                                 found, nullptr, nullptr, nullptr);
    Token* t = NextParserToken(d.consumed);
    if (!t) return ParseEnd;
    name = *t;
    if (t->kind != TokenIdentifier) {
        SetErrorAtToken(d.error, kInvalidIdentifier, *t);
        return GiveBackTokensSince(d.consumed, d.consumed.size() - 1);
    }
    *found = LookupOwnName(name.text.c_str(), d.scope);
    return ParseParsed;
}

// An earlier declaration of the class template completed by this one: a
// definition gives it this declaration's parameter names.
bool AcceptEarlierDeclaration(TemplateDeclaration& d, SymbolRecord& found, bool definition) {
    if (found.kind != SymClassTemplate || (found.state && definition) ||
        !SameTemplateParameterLists(*d.templ, found))
        return false;
    if (definition) {
        auto renamed = d.templ->children.begin();
        for (SymbolRecord& p : found.children)
            if (renamed != d.templ->children.end()) p.name = (renamed++)->name;
        RebuildChildNameMap(found, false);
    }
    d.templ = &found;
    return true;
}

// Skips a class template's base clause and body from `t`: up to the token after
// the "}" that closes the body, or a ";" before any "{"; *t is left on that token.
ParseOutcome SkipClassTemplateBody(std::vector<Token>& consumed, Token*& t) {
    int depth = 0;
    bool opened = false;
    for (;;) {
        if (t->kind == PunctOpenBrace) {
            ++depth;
            opened = true;
        } else if (t->kind == PunctCloseBrace) {
            if (depth == 0) return ParseParsed;
            if (--depth == 0) {
                t = NextParserToken(consumed);
                return t ? ParseParsed : ParseEnd;
            }
        } else if (t->kind == PunctSemicolon && !opened) {
            return ParseParsed;
        }
        if (!(t = NextParserToken(consumed))) return ParseEnd;
    }
}

// class-template: ("class" | "struct" | "union") name [base-clause body] ";"
ParseOutcome ParseClassTemplate(TemplateDeclaration& d) {
    d.templ->kind = SymClassTemplate;
    Token name;
    SymbolRecord* found = nullptr;
    ParseOutcome r = ReadClassTemplateName(d, name, &found);
    if (r != ParseParsed) return ReaderFailed(d, r);
    SetErrorAtToken(d.error, kNoError, name);
    if (IsNameOfClassOrBase(name.text, d.scope, d.error)) return Refuse(d);
    SetDefinitionPosition(*d.templ, name);
    d.templ->state = StateDeclared;
    Token* t = NextParserToken(d.consumed);
    if (!t) return ParseEnd;
    bool definition = t->kind == PunctColon || t->kind == PunctOpenBrace;
    if (found && !AcceptEarlierDeclaration(d, *found, definition))
        return RefuseAt(d, kDuplicateSymbol, name, found);
    if (definition) {
        SetDefinitionPosition(*d.templ, name);
        d.templ->state = StateDefined;
        if ((r = SkipClassTemplateBody(d.consumed, t)) != ParseParsed) return r;
    }
    if (t->kind != PunctSemicolon) {
        SetErrorAtToken(d.error, kExpectedOtherToken, *t);
        d.error.secondText = ";";
        return Refuse(d);
    }
    CompleteTemplate(d, name.text, found && !definition);
    return ParseParsed;
}

}  // namespace

// template-declaration: "template" "<" template-parameter-list ">" (class-template | function-template)
ParseOutcome ParseTemplateDeclaration(SymbolRecord* scope, ErrorRecord& error) {
    TemplateDeclaration d{scope, error, {}, {}};
    Token* t = NextParserToken(d.consumed);
    if (!t) return ParseEnd;
    if (t->kind != KwTemplate) return RefuseAt(d, kUnexpectedToken, *t);
    ParseOutcome r = ReadExpectedToken(error, d.consumed, PunctLess, "<");
    if (r != ParseParsed) return r < 0 ? r : Refuse(d);
    d.templ = &AppendChildRecord(d.holder, SymClassTemplate, "");
    d.templ->parent = scope;
    d.templ->access = scope->defaultAccess;
    r = ParseTemplateParameterList(d.templ, error, d.consumed);
    if (r != ParseParsed) return ReaderFailed(d, r);
    d.savedStart = d.consumed.size();
    if (!(t = NextParserToken(d.consumed))) return ParseEnd;
    if (t->kind == KwClass || t->kind == KwStruct || t->kind == KwUnion)
        return ParseClassTemplate(d);
    GiveBackTokensSince(d.consumed, d.savedStart);
    return ParseFunctionTemplate(d);
}
