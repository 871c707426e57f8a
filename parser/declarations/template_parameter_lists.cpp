// Template parameter lists: "class" or "typename" names, typed value
// parameters, and the defaults saved as tokens.
#include "core/diagnostic_codes.h"
#include "core/name_lookup.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/template_declarations.h"
#include "parser/declarations/type_names.h"
#include "preprocessor/token_stream.h"

// The stack takes the address of the child list, not a copy, so the template record must stay in
// place while the guard lives. Each guard takes one list off again, so guards must end in the
// reverse order of their start.
TemplateParametersInScope::TemplateParametersInScope(SymbolRecord& templ) {
    TemplateParameterStack.push_back(&templ.children);
}
TemplateParametersInScope::~TemplateParametersInScope() { PopTemplateParameterList(1); }

namespace {

// The error of a parameter refused at `at` (its text as the first text).
ParseOutcome RefuseParameter(ErrorRecord& error, uint32_t code, const Token& at) {
    SetErrorAtToken(error, code, at);
    return ParseWrong;
}

// A new parameter record of `kind` named by `name`, entered in the template.
SymbolRecord& AppendParameter(SymbolRecord& templ, uint32_t kind, const Token& name) {
    SymbolRecord& p = AppendChildRecord(templ, kind, name.text);
    // Entered at once, so that IsParameterName finds this name when the next parameter is checked.
    EnterChildName(templ, p);
    p.access = AccessPublic;
    p.definitionFile = name.file;
    p.definitionLine = name.line;
    return p;
}

bool IsParameterName(SymbolRecord& templ, const Token& name) {
    return LookupOwnName(name.text.c_str(), &templ);
}

// type-parameter: ("class" | "typename") identifier
ParseOutcome ReadTypeParameter(SymbolRecord& templ, ErrorRecord& error,
                               std::vector<Token>& consumed) {
    Token* name = NextParserToken(consumed);
    if (!name) return ParseEnd;
    if (name->kind != TokenIdentifier) return RefuseParameter(error, kInvalidIdentifier, *name);
    if (IsParameterName(templ, *name)) return RefuseParameter(error, kDuplicateParameter, *name);
    // The start value matters: MarkTemplateClassNodes marks only parameters that still hold it,
    // and MarkDeducibleParameters takes one left with it as not deducible.
    DeducingParameter(AppendParameter(templ, SymTemplateTypeParam, *name)) = NoDeducingParameter;
    return ParseParsed;
}

// The checks of a value parameter's declarator; 0 when it may be a parameter.
uint32_t ValueParameterRefusal(SymbolRecord& templ, const Token& name, uint32_t kind,
                               SymbolRecord* qualifier, const TypeDesc& type) {
    // The first test that fails decides the code, so a qualified name is refused before its type
    // is looked at. A type passes when it is a basic type or some kind of pointer.
    if (kind != DeclaresVariable) return kFunctionParameter;
    if (qualifier) return kQualifiedParameter;
    if (type.category == CategoryNone) return kMissingType;
    if (GetBasicTypeCode(type) == NoBasicType && ClassifyPointerType(type) == NotAPointer)
        return kBadTemplateParameterType;
    if (IsParameterName(templ, name)) return kDuplicateParameter;
    return kNoError;
}

// value-parameter: [const | volatile] type-name declarator; `first` was read.
ParseOutcome ReadValueParameter(SymbolRecord& templ, ErrorRecord& error,
                                std::vector<Token>& consumed, const Token& first) {
    uint32_t cv = first.kind == KwConst      ? uint32_t{ModConst}
                  : first.kind == KwVolatile ? uint32_t{ModVolatile}
                                             : 0u;
    // A first token other than const or volatile already belongs to the type and must be read
    // again: "int N" gives back "int", while "const int N" keeps "const" consumed.
    if (!cv) GiveBackTokensSince(consumed, consumed.size() - 1);
    size_t typeStart = consumed.size();
    TypeDesc type;
    ParseOutcome r;
    {
        // Earlier parameters must be visible here, so that in "<class T, T N>" the type of N finds
        // T.
        TemplateParametersInScope visible(templ);
        r = ReadTypeName(templ.parent, error, type, consumed, nullptr);
    }
    if (r < 0) return r;
    // A positive result becomes ParseWrong, so that ReaderFailed reports the stored error instead
    // of giving back the whole declaration.
    if (r > 0) return ParseWrong;
    size_t typeEnd = consumed.size();
    // Joins the type before the declarator adds its own modifiers: in "const int* P" the const
    // belongs to int, not to the pointer.
    if (cv) type.modifiers.insert(type.modifiers.begin(), TypeModifier(cv));
    Token name;
    SymbolRecord* qualifier = nullptr;
    uint32_t kind = 0;
    {
        TemplateParametersInScope visible(templ);
        r = ReadCheckedDeclarator(&templ, error, type, name, &qualifier, kind, 0, consumed, 0, 1,
                                  nullptr, 0);
    }
    if (r < 0) return r;
    if (r > 0) return ParseWrong;
    if (uint32_t code = ValueParameterRefusal(templ, name, kind, qualifier, type)) {
        RefuseParameter(error, code, name);
        // This code is chosen only when a qualifier was read, so the pointer is not null here.
        if (code == kQualifiedParameter) error.secondText = qualifier->name;
        return ParseWrong;
    }
    SymbolRecord& p = AppendParameter(templ, SymTemplateValueParam, name);
    p.type = type;
    // The saved range covers the type name alone: typeStart lies after a leading const or
    // volatile, and typeEnd before the declarator.
    if (type.category == CategoryDependentMember)
        p.savedTokens.assign(consumed.begin() + typeStart, consumed.begin() + typeEnd);
    return ParseParsed;
}

// Open brackets while a default is saved.
enum class Bracket { Paren, Square, Angle };

// Closes the innermost bracket of `kind`, and every bracket opened inside it.
void CloseBracket(std::vector<Bracket>& open, Bracket kind) {
    // Searches from the innermost bracket outwards. With "(" and "[" open, a ")" drops both; a
    // closing bracket without a partner leaves the list as it is.
    for (size_t i = open.size(); i-- > 0;)
        if (open[i] == kind) {
            open.resize(i);
            return;
        }
}

// default: the tokens after "=" up to and including the "," or ">" outside
// brackets that ends it, saved to `saved`; *end receives that token's kind.
ParseOutcome SaveDefault(std::vector<Token>& consumed, std::vector<Token>& saved, TokenKind& end) {
    std::vector<Bracket> open;
    for (;;) {
        Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        saved.push_back(*t);
        switch (t->kind) {
        case PunctOpenParen: open.push_back(Bracket::Paren); break;
        case PunctOpenBracket: open.push_back(Bracket::Square); break;
        case PunctCloseParen: CloseBracket(open, Bracket::Paren); break;
        case PunctCloseBracket: CloseBracket(open, Bracket::Square); break;
        case PunctLess:
            // Inside parentheses or square brackets "<" is taken as an operator and opens nothing.
            // In "= A<B, C>, class U" it opens an angle, so the first comma is passed over, ">"
            // closes the angle and the second comma ends the default.
            if (open.empty() || open.back() == Bracket::Angle) open.push_back(Bracket::Angle);
            break;
        case PunctGreater:
            if (open.empty()) {
                end = t->kind;
                return ParseParsed;
            }
            // With a parenthesis or square bracket innermost, ">" is an operator too: "(a > b)"
            // neither closes an angle nor ends the default.
            if (open.back() == Bracket::Angle) open.pop_back();
            break;
        case PunctComma:
            if (open.empty()) {
                end = t->kind;
                return ParseParsed;
            }
            break;
        default: break;
        }
    }
}

}  // namespace

// template-parameter-list: parameter [= default] {"," parameter [= default]} ">"
ParseOutcome ParseTemplateParameterList(SymbolRecord* templ, ErrorRecord& error,
                                        std::vector<Token>& consumed) {
    // Once one parameter has a default, each later one needs its own.
    bool defaultSeen = false;
    for (;;) {
        Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        Token first = *t;
        // An empty list has no branch of its own: a ">" in first place goes to the value parameter
        // reader as the start of a type.
        ParseOutcome r = first.kind == KwClass || first.kind == KwTypename
                             ? ReadTypeParameter(*templ, error, consumed)
                             : ReadValueParameter(*templ, error, consumed, first);
        if (r != ParseParsed) return r;
        if (!(t = NextParserToken(consumed))) return ParseEnd;
        TokenKind next = t->kind;
        if (next == PunctAssign) {
            // The reader has just appended its parameter, so back() is the one this default
            // belongs to. SaveDefault replaces "=" in `next` with the "," or ">" that ended the
            // default, which the tests below then handle as if no default had been there.
            r = SaveDefault(consumed, DefaultArgumentTokens(templ->children.back()), next);
            if (r != ParseParsed) return r;
            defaultSeen = true;
        } else if (defaultSeen) {
            RefuseParameter(error, kMissingDefaultArgument, *t);
            // The parameter is already appended, so the count is its position from 1: "<class T =
            // int, class U>" stores 2.
            error.number = static_cast<uint32_t>(templ->children.size());
            return ParseWrong;
        }
        if (next == PunctGreater) return ParseParsed;
        if (next != PunctComma) {
            RefuseParameter(error, kExpectedOtherToken, consumed.back());
            error.secondText = ">";
            return ParseWrong;
        }
    }
}

// Only the base and the type arguments of a named template are examined:
// "T*" and "const T&" mark T, "int" marks nothing.
void MarkTemplateClassNodes(const TypeDesc& type, int32_t index, const TypeDesc& parameterType) {
    if (type.category == CategoryTemplateParameter && type.base.record) {
        SymbolRecord& p = *type.base.record;
        // The first function parameter that mentions a template parameter keeps it: for f(T, A<T>,
        // U), T gets index 0 and U gets 2. The stored type is that of the whole function
        // parameter, such as "const T&", not just T.
        if (DeducingParameter(p) != NoDeducingParameter) return;
        DeducingParameter(p) = index;
        p.type = parameterType;
    } else if (type.category == CategoryTemplateInstance) {
        // Recursion reaches nested arguments, so A<B<T>> marks T. Value arguments are passed over.
        for (const ExprNode& a : type.templateArgs)
            if (a.kind == NodeTypeArgument) MarkTemplateClassNodes(a.type, index, parameterType);
    }
}
