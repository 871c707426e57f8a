// Class heads: elaborated class specifiers, forward declarations, class
// definitions (with their definition markers, anonymous classes and nested
// classes set aside for later) and the class definition used as a statement.
#include <cstring>

#include "core/definition_markers.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "core/class_relations.h"
#include "parser/declarations/class_parser.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declared_names.h"
#include "preprocessor/token_stream.h"

namespace {

enum ClassKey : uint32_t { KeyClass = 0, KeyStruct = 1, KeyUnion = 2 };

struct ClassKeyWord {
    const char* text;
    ClassKey key;
    char markerLetter;
};
const ClassKeyWord ClassKeyWords[] = {
    {"class", KeyClass, 'C'}, {"struct", KeyStruct, 'S'}, {"union", KeyUnion, 'U'}};

const ClassKeyWord* FindClassKey(const std::string& text) {
    for (const ClassKeyWord& k : ClassKeyWords)
        if (text == k.text) return &k;
    return nullptr;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// How one step of a class head ended: parsed, failed with the error stored
// (the count of a reader that failed in `extra`), or a negative outcome.
struct HeadStep {
    ParseOutcome outcome = ParseParsed;
    bool failed = false;
    ParseOutcome extra = 0;
};
HeadStep Failed(ParseOutcome extra = 0) { return {ParseParsed, true, extra}; }
HeadStep Passed(ParseOutcome outcome) { return {outcome, false, 0}; }
HeadStep FromReader(ParseOutcome r) {
    if (r < 0) return Passed(r);
    return r > 0 ? Failed(r) : HeadStep();
}

// Gives back everything since `mark` and adds the failing reader's count.
ParseOutcome GiveBackFailed(std::vector<Token>& consumed, size_t mark, const HeadStep& step) {
    return GiveBackTokensSince(consumed, mark) + step.extra;
}

// The name read after "class" or "Q ::", and the record it names (null: none).
struct HeadName {
    Token name;
    SymbolRecord* found = nullptr;
    bool anonymous = false;
};

// The last name of a qualified class name, looked up in its qualifier only.
HeadStep ReadQualifiedClassName(SymbolRecord* qualifier, SymbolRecord* scope,
                                ErrorRecord& error, std::vector<Token>& consumed, HeadName& h) {
    return FromReader(ReadNameAndLookup(qualifier, LookupMembers, scope, error, h.name, consumed,
                                        &h.found, nullptr, nullptr, nullptr));
}

// The name of an elaborated specifier: qualified, or looked up from the scope
// outwards; a class template named with arguments yields the instance.
HeadStep ReadElaboratedName(SymbolRecord* scope, ErrorRecord& error,
                            std::vector<Token>& consumed, HeadName& h) {
    if (SymbolRecord* qualifier = ParseQualifiedName(consumed, scope))
        return ReadQualifiedClassName(qualifier, scope, error, consumed, h);
    Token* t = NextParserToken(consumed);
    if (!t) return Passed(ParseEnd);
    if (!IsIdentifierNotKeyword(t->text.c_str())) {
        SetErrorAtToken(error, kInvalidIdentifier, *t);
        return Failed();
    }
    h.name = *t;
    h.found = LookupName(h.name.text.c_str(), scope, LookupTypeName, nullptr, nullptr, nullptr);
    if (!h.found || h.found->kind != SymClassTemplate) return HeadStep();
    GiveBackTokensSince(consumed, consumed.size() - 1);
    return FromReader(ReadNameAndLookup(scope, LookupTypeName, scope, error, h.name, consumed,
                                        &h.found, nullptr, nullptr, nullptr));
}

// A class named by an elaborated specifier and found nowhere: declared in the
// first enclosing scope that is not a class, with the access of `scope`.
SymbolRecord* DeclareNamedClass(SymbolRecord* scope, const Token& name) {
    SymbolRecord* holder = EnclosingNonClassScope(scope);
    SymbolRecord& cls = AppendChildRecord(*holder, SymClass, name.text);
    EnterChildName(*holder, cls);
    cls.access = scope->defaultAccess;
    cls.definitionFile = name.file;
    cls.definitionLine = name.line;
    cls.state = StateDeclared;
    InstanceTemplate(cls) = nullptr;
    return &cls;
}

// Pops a template instance's parameter list on the way out, unless the class
// body has taken that over.
struct InstanceParameters {
    uint8_t pushed;
    ~InstanceParameters() { PopTemplateParameterList(pushed); }
    uint8_t HandOver() {
        uint8_t flag = pushed;
        pushed = 0;
        return flag;
    }
};

// The ":" or "{" that must follow a class's name; read and given back.
HeadStep ExpectBodyStart(ErrorRecord& error, std::vector<Token>& consumed) {
    Token* t = NextParserToken(consumed);
    if (!t) return Passed(ParseEnd);
    bool starts = t->kind == PunctColon || t->kind == PunctOpenBrace;
    if (!starts) {
        SetErrorAtToken(error, kExpectedOtherToken, *t);
        error.secondText = "{";
    }
    GiveBackTokensSince(consumed, consumed.size() - 1);
    return starts ? HeadStep() : Failed();
}

// The name of a class definition: qualified, anonymous (at a "{", which is
// given back), a template instance's own name, or an identifier looked up in
// the scope itself.
HeadStep ReadDefinitionName(SymbolRecord* scope, ErrorRecord& error,
                            std::vector<Token>& consumed, SymbolRecord* instance, HeadName& h) {
    if (SymbolRecord* qualifier = ParseQualifiedName(consumed, scope))
        return ReadQualifiedClassName(qualifier, scope, error, consumed, h);
    Token* t = NextParserToken(consumed);
    if (!t) return Passed(ParseEnd);
    h.name = *t;
    if (t->kind == PunctOpenBrace) {
        h.name.text = MakeAnonymousName(AnonymousClassPrefix);
        h.anonymous = true;
        GiveBackTokensSince(consumed, consumed.size() - 1);
        return HeadStep();
    }
    if (instance) {
        h.found = instance;
        return ExpectBodyStart(error, consumed);
    }
    if (!IsIdentifierNotKeyword(t->text.c_str())) {
        SetErrorAtToken(error, kInvalidIdentifier, *t);
        return Failed();
    }
    h.found = LookupOwnName(h.name.text.c_str(), scope);
    return HeadStep();
}

// The rules a new definition's name must pass: not the name of the class it
// is defined in or of one of its bases, and not a record other than a class
// that has only been declared.
HeadStep CheckDefinitionName(SymbolRecord* scope, ErrorRecord& error, const HeadName& h) {
    SetErrorAtToken(error, 0, h.name);
    if (IsNameOfClassOrBase(h.name.text, scope, error)) return Failed();
    const SymbolRecord* f = h.found;
    if (f && !(f->kind == SymClass && f->state == StateDeclared && !InstanceTemplate(*f) &&
               f->savedTokens.empty())) {
        SetErrorAtToken(error, kDuplicateSymbol, h.name);
        error.relatedSymbol = h.found;
        return Failed();
    }
    return HeadStep();
}

// The record a definition defines, created in the scope when it is new.
SymbolRecord* DefinedRecord(SymbolRecord* scope, const HeadName& h, const ClassKeyWord& key) {
    SymbolRecord* cls = h.found;
    if (!cls) {
        cls = &AppendChildRecord(*scope, SymClass, h.name.text);
        EnterChildName(*scope, *cls);
    }
    cls->definitionFile = h.name.file;
    cls->definitionLine = h.name.line;
    cls->defaultAccess = key.key == KeyClass ? AccessPrivate : AccessPublic;
    cls->unionFlag = key.key == KeyUnion ? 1 : 0;
    return cls;
}

// A named class defined in the class that holds it is parsed when first needed.
bool IsDeferredNestedClass(const SymbolRecord* cls, const SymbolRecord* scope,
                           const SymbolRecord* instance) {
    return !instance && cls->parent == scope && scope->kind == SymClass &&
           !IsAnonymousClassName(cls->name);
}

// The class a definition marker stands for; the marker stays consumed.
ParseOutcome TakeMarker(ErrorRecord& error, std::vector<Token>& consumed, size_t start,
                        SymbolRecord** record) {
    *record = ResolveDefinitionMarker(consumed.back().text);
    if (*record) return ParseParsed;
    SetErrorAtToken(error, kUnexpectedToken, consumed.back());
    return GiveBackTokensSince(consumed, start);
}

}  // namespace

bool IsAnonymousClassName(const std::string& name) {
    return StartsWith(name, AnonymousClassPrefix);
}

SymbolRecord* EnclosingNonClassScope(SymbolRecord* scope) {
    while (scope && scope->kind == SymClass && scope->parent) scope = scope->parent;
    return scope;
}

ParseOutcome ExpectSemicolonAfter(ParseOutcome r, std::vector<Token>& consumed,
                                  ErrorRecord& error) {
    if (r < 0) return r;
    if (r > 0) return GiveBackTokensSince(consumed, 0) + r;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctSemicolon) return ParseParsed;
    SetErrorAtToken(error, kExpectedOtherToken, *t);
    error.secondText = ";";
    return GiveBackTokensSince(consumed, 0);
}

ParseOutcome ReportAndSkip(const ErrorRecord& error) {
    if (ReportDiagnostic(error)) return ParseStop;
    return SkipToRecoveryPoint();
}

ParseOutcome ParseElaboratedClassSpecifier(SymbolRecord* scope, ErrorRecord& error,
                                           SymbolRecord** record, Token* nameToken,
                                           std::vector<Token>& consumed) {
    *record = nullptr;
    const Token* next = PeekParserToken();
    if (!next) return ParseEnd;
    if (!FindClassKey(next->text)) {
        SetErrorAtToken(error, kUnexpectedToken, *next);
        return 1;  // left unread
    }
    const size_t mark = consumed.size();
    NextParserToken(consumed);
    HeadName h;
    HeadStep step = ReadElaboratedName(scope, error, consumed, h);
    if (step.outcome < 0) return step.outcome;
    if (step.failed) return GiveBackFailed(consumed, mark, step);
    if (h.found && h.found->kind == SymClass) {
        *record = h.found;
        return ParseParsed;
    }
    if (h.found) {
        SetErrorAtToken(error, kNotAClass, h.name);
        error.relatedSymbol = h.found;
        return GiveBackTokensSince(consumed, mark);
    }
    if (nameToken) {
        *nameToken = h.name;
        return ParseParsed;
    }
    *record = DeclareNamedClass(scope, h.name);
    return ParseParsed;
}

ParseOutcome ParseClassDeclaration(SymbolRecord* scope, ErrorRecord& error) {
    std::vector<Token> consumed;
    SymbolRecord* cls = nullptr;
    ParseOutcome r = ParseElaboratedClassSpecifier(scope, error, &cls, nullptr, consumed);
    return ExpectSemicolonAfter(r, consumed, error);
}

ParseOutcome ParseClassDefinition(SymbolRecord* scope, ErrorRecord& error, SymbolRecord** record,
                                  std::vector<Token>& consumed, SymbolRecord* instance) {
    *record = nullptr;
    InstanceParameters parameters{static_cast<uint8_t>(instance ? 1 : 0)};
    if (NestingGuard()) return ParseEnd;
    const size_t start = consumed.size();
    const Token* next = PeekParserToken();
    if (!next) return ParseEnd;
    const bool marker = StartsWith(next->text, ClassMarkerPrefix);
    const ClassKeyWord* key = marker ? nullptr : FindClassKey(next->text);
    if (!marker && !key) {
        SetErrorAtToken(error, kUnexpectedToken, *next);
        return 1;  // left unread
    }
    NextParserToken(consumed);
    if (marker) return TakeMarker(error, consumed, start, record);

    HeadName h;
    HeadStep step = ReadDefinitionName(scope, error, consumed, instance, h);
    if (!step.failed && step.outcome == ParseParsed && !instance) {
        step = CheckDefinitionName(scope, error, h);
        if (!step.failed) step = ExpectBodyStart(error, consumed);
    }
    if (step.outcome < 0) return step.outcome;
    if (step.failed) return GiveBackFailed(consumed, start, step);

    SymbolRecord* cls = DefinedRecord(scope, h, *key);
    // The definition becomes one marker token in the caller's vector.
    consumed.resize(start + 1);
    consumed[start].text = MakeClassDefinitionMarker(cls, key->markerLetter);

    if (IsDeferredNestedClass(cls, scope, instance)) {
        cls->state = StateDeclared;
        InstanceTemplate(*cls) = nullptr;
        ParseOutcome saved = SaveTokensThroughBlock(cls->savedTokens);
        if (saved < 0) return saved;
        *record = cls;
        return ParseParsed;
    }
    ParseOutcome body = ParseClassBody(cls, scope, parameters.HandOver());
    if (body < 0) return body;
    *record = cls;
    return ParseParsed;
}

ParseOutcome ParseClassDefinitionStatement(SymbolRecord* scope, ErrorRecord& error) {
    std::vector<Token> consumed;
    SymbolRecord* cls = nullptr;
    ParseOutcome r = ParseClassDefinition(scope, error, &cls, consumed, nullptr);
    if ((r = ExpectSemicolonAfter(r, consumed, error)) != ParseParsed) return r;
    if (scope->kind == SymClass && IsAnonymousClassName(cls->name))
        HoistAnonymousMembers(*cls, *scope);
    return ParseParsed;
}
