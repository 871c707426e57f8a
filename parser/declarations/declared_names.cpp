// Declared names: looking a declarator's name up in its owner, checking it
// against what is there, creating and completing new records, and handing a
// function definition's body on.
#include "parser/declarations/declared_names.h"

#include "core/diagnostic_codes.h"
#include "core/name_lookup.h"
#include "core/param_desc.h"
#include "core/relocation_areas.h"
#include "core/type_queries.h"
#include "core/compile_state.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/type_comparison.h"
#include "parser/declarations/vtable_slots.h"
#include "preprocessor/token_stream.h"

namespace {

// Stores an error at the declarator's name with the name as text.
ParseOutcome FailAtName(DeclaredName& d, ErrorRecord& error, uint32_t code,
                        SymbolRecord* related, bool reportAlways) {
    SetErrorAtToken(error, code, *d.name);
    error.relatedSymbol = related;
    d.reportAlways = reportAlways;
    return ParseWrong;
}

// A redeclaration error: reported in every mode.
ParseOutcome Redeclared(DeclaredName& d, ErrorRecord& error, uint32_t code,
                        SymbolRecord* related) {
    return FailAtName(d, error, code, related, true);
}

bool IsFunctionDeclarator(uint32_t kind) { return kind != DeclaresVariable; }

// The first record from `first` along its same-named siblings that passes `test`.
template <typename Test>
SymbolRecord* FindAmongSameNamed(SymbolRecord* first, Test test) {
    for (SymbolRecord* r : SameNamedRecordsFrom(*first))
        if (test(*r)) return r;
    return nullptr;
}

bool HasDefaultArgument(const ParamDesc& p) {
    return p.defaultArgument.kind != NodeEmpty || !p.defaultTokens.empty();
}

// A redeclaration with identical signature: takes the definition's parameter
// names and the default arguments given now. A default given again is refused
// before anything is taken, so a refused redeclaration leaves the earlier
// record as it was.
ParseOutcome MergeParameters(DeclaredName& d, ErrorRecord& error, SymbolRecord& earlier) {
    std::vector<ParamDesc>& old = earlier.type.modifiers.front().parameters;
    const std::vector<ParamDesc>& now = d.type->modifiers.front().parameters;
    size_t n = old.size() < now.size() ? old.size() : now.size();
    for (size_t i = 0; i < n; ++i) {
        if (HasDefaultArgument(now[i]) && HasDefaultArgument(old[i])) {
            Redeclared(d, error, kDefaultArgumentRepeated, &earlier);
            error.number = static_cast<uint32_t>(i + 1);
            return ParseWrong;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!d.onlyDeclares) old[i].name = now[i].name;
        if (!HasDefaultArgument(now[i])) continue;
        old[i].defaultArgument = now[i].defaultArgument;
        old[i].defaultTokens = now[i].defaultTokens;
        old[i].defaultScope = now[i].defaultScope;
    }
    return ParseParsed;
}

bool OuterBoundOpen(const TypeDesc& t) {
    return !t.modifiers.empty() && t.modifiers.front().kind == ModArray &&
           t.modifiers.front().argument.number == UnknownArrayBound;
}

// A variable declarator meeting an earlier variable F.
ParseOutcome RedeclareVariable(DeclaredName& d, ErrorRecord& error, SymbolRecord& f) {
    if (d.owner->kind == SymClass && d.owner != d.scope && !(f.flags & FlagStatic)) {
        Redeclared(d, error, kNotAStaticMember, &f);
        error.secondText = d.owner->name;
        return ParseWrong;
    }
    uint32_t c = CompareTypes(f.type, *d.type);
    if (c == 2) return Redeclared(d, error, kArraySizeMismatch, &f);
    if (c != 0) return Redeclared(d, error, kVariableTypeMismatch, &f);
    // A definition after declarations marks the record defined, so that a
    // second definition is refused rather than given storage twice.
    if (!d.onlyDeclares) f.state = StateDefined;
    // A definition gives an array declared with an open bound its size.
    if (!d.onlyDeclares && OuterBoundOpen(f.type) && !OuterBoundOpen(*d.type))
        f.type.modifiers.front().argument = d.type->modifiers.front().argument;
    d.record = &f;
    return ParseParsed;
}

// The C-linkage test: a function with C linkage cannot be overloaded or defined twice.
ParseOutcome CheckCLinkage(DeclaredName& d, ErrorRecord& error, SymbolRecord& f) {
    SymbolRecord* c = FindAmongSameNamed(&f, [&](const SymbolRecord& r) {
        return (&r == &f || r.kind == SymVariable) && (r.flags & FlagCLinkage);
    });
    if (!c) return ParseParsed;
    if (c->state == StateDefined && !d.onlyDeclares)
        return Redeclared(d, error, kDuplicateCFunction, c);
    if (IsFunctionType(c->type) &&
        CompareFunctionSignatures(c->type, *d.type) == SignatureParametersDiffer)
        return Redeclared(d, error, kDuplicateCFunction, c);
    return ParseParsed;
}

// A function declarator meeting the earlier record(s) from F on: finds the
// overload it redeclares (d.record) or leaves d.record null for a new one.
ParseOutcome RedeclareFunction(DeclaredName& d, ErrorRecord& error, SymbolRecord& f) {
    if (d.isMain) {
        bool otherParameters = IsFunctionType(f.type) &&
                               CompareFunctionSignatures(f.type, *d.type) ==
                                   SignatureParametersDiffer;
        if ((f.state == StateDefined && !d.onlyDeclares) || otherParameters) {
            Redeclared(d, error, kSecondMain, &f);
            error.firstText.clear();
            return ParseWrong;
        }
    } else if (d.flags & FlagCLinkage) {
        ParseOutcome c = CheckCLinkage(d, error, f);
        if (c != ParseParsed) return c;
    }
    uint32_t r = SignatureParametersDiffer;
    SymbolRecord* m = FindAmongSameNamed(&f, [&](const SymbolRecord& x) {
        if (x.kind != SymVariable || !IsFunctionType(x.type)) return false;
        r = CompareFunctionSignatures(x.type, *d.type);
        return r != SignatureParametersDiffer;
    });
    if (!m) return ParseParsed;
    if (m->state == StateDefined && !d.onlyDeclares)
        return Redeclared(d, error, kDuplicateFunction, m);
    if (d.owner == d.scope && d.scope->kind == SymClass)
        return Redeclared(d, error, kDuplicateFunction, m);
    if (r == SignatureConventionsDiffer) return Redeclared(d, error, kCallingConventionMismatch, m);
    if (r == SignatureReturnTypesDiffer) return Redeclared(d, error, kReturnTypeMismatch, m);
    ParseOutcome merged = MergeParameters(d, error, *m);
    if (merged != ParseParsed) return merged;
    d.record = m;
    return ParseParsed;
}

// The rules for an earlier record F of the same name in the owner.
ParseOutcome CheckEarlierRecord(DeclaredName& d, ErrorRecord& error, SymbolRecord& f) {
    if (f.kind == SymUsingDeclaration) return Redeclared(d, error, kDuplicateSymbol, &f);
    bool function = IsFunctionDeclarator(d.kind);
    if (!(function && f.kind == SymFunctionTemplate)) {
        bool earlierIsFunction = IsFunctionType(f.type);
        if (function != earlierIsFunction) return Redeclared(d, error, kDuplicateSymbol, &f);
        if (!function && !d.onlyDeclares && f.state == StateDefined)
            return Redeclared(d, error, kDuplicateSymbol, &f);
    }
    if (d.scope->kind == SymClass && d.owner != d.scope) {
        SetErrorAtToken(error, kForeignMemberInClass, *d.name);
        d.reportAlways = true;
        return ParseWrong;
    }
    return function ? RedeclareFunction(d, error, f) : RedeclareVariable(d, error, f);
}

// A name not found in the owner (or a new overload): the checks before creating it.
ParseOutcome CheckNewName(DeclaredName& d, ErrorRecord& error) {
    if (d.owner != d.scope) {
        if (!IsFunctionDeclarator(d.kind)) return Redeclared(d, error, kNotAMember, d.owner);
        Redeclared(d, error, kNoSuchOverload, d.owner);
        error.type = *d.type;
        return ParseWrong;
    }
    if (!d.hasStatementList && !(d.flags & FlagStatic) && OuterBoundOpen(*d.type))
        return Redeclared(d, error, kArrayWithoutSize, nullptr);
    return ParseParsed;
}

// The virtual and pure properties of a new member function.
ParseOutcome CompleteFunction(DeclaredName& d, ErrorRecord& error, SymbolRecord& r) {
    if (SymbolRecord* base = FindOverriddenVirtualsInBases(&r))
        return FailAtName(d, error, kVirtualOverrideMismatch, base, false);
    if (d.kind == DeclaresDestructor && d.pure)
        return FailAtName(d, error, kPureDestructor, nullptr, false);
    if (!r.slotPositions.empty()) r.flags |= FlagVirtual;
    if (d.pure) {
        if (!(r.flags & FlagVirtual)) {
            SetErrorAtPosition(error, kPureNonVirtual, CurrentTokenPosition);
            d.reportAlways = false;
            return ParseWrong;
        }
        r.flags |= FlagPureVirtual;
    }
    return ParseParsed;
}

// Completes a new record (or a template instance).
ParseOutcome CompleteRecord(DeclaredName& d, ErrorRecord& error, SymbolRecord& r) {
    if (d.kind == DeclaresOperatorFunction) {
        SymbolRecord* cls =
            d.owner->kind == SymClass && !(d.flags & FlagStatic) ? d.owner : nullptr;
        if (!CheckOperatorFunctionDeclaration(*d.type, error, d.name->text.c_str(), cls)) {
            uint32_t code = error.code;
            std::string first = error.firstText, second = error.secondText;
            SetErrorAtToken(error, code, *d.name);
            error.firstText = first.empty() ? d.name->text : first;
            error.secondText = second;
            if (!d.instance) RemoveChildRecord(*d.owner, r);
            d.record = nullptr;
            d.reportAlways = false;
            return ParseWrong;
        }
    }
    r.kind = SymVariable;
    r.defaultAccess = AccessPublic;
    if (!d.instance) r.access = d.owner->defaultAccess;
    r.parent = d.owner;
    r.type = *d.type;
    r.flags = d.flags;
    if (d.onlyDeclares) {
        r.state = StateDeclared;
        r.address = -1;
        StorageSection(r) = 0;
    } else if (!IsFunctionDeclarator(d.kind)) {
        r.state = StateDefined;
        if (d.destructions && (d.flags & FlagStatic)) StorageSection(r) = SectionZeroFilled;
    }
    return IsFunctionDeclarator(d.kind) ? CompleteFunction(d, error, r) : ParseParsed;
}

// A function definition: the body is saved in a class, compiled elsewhere.
ParseOutcome HandleBody(DeclaredName& d, SymbolRecord& r) {
    r.definitionFile = d.name->file;
    r.definitionLine = d.name->line;
    r.state = StateDefined;
    bool inClass = d.scope->kind == SymClass;
    if (inClass || d.instance) r.flags |= FlagInline;
    d.bodyHandled = true;
    if (inClass && !d.instance) {
        r.address = -1;
        return SaveTokensThroughBlock(r.savedTokens);
    }
    if (d.instance && d.templateEntryPopped && !*d.templateEntryPopped) {
        PopTemplateParameterList(1);
        *d.templateEntryPopped = true;
    }
    ParseOutcome body = CompileFunctionBody(&r);
    return body < 0 ? body : ParseParsed;
}

ParseOutcome SettleRecord(DeclaredName& d, ErrorRecord& error);

// Whether `later` is `first` or follows it among its same-named siblings.
bool IsAmongSameNamed(SymbolRecord& first, const SymbolRecord& later) {
    return FindAmongSameNamed(&first, [&](const SymbolRecord& r) { return &r == &later; });
}

// A function body's outermost scope (the function itself) or a block in it.
bool IsLocalScope(const SymbolRecord& scope) {
    return scope.kind == SymBlock || (scope.kind == SymVariable && IsFunctionType(scope.type));
}

SymbolRecord* NearestEnclosingNamespace(SymbolRecord* scope) {
    while (scope->parent && scope->kind != SymNamespace && scope->kind != SymGlobalSpace)
        scope = scope->parent;
    return scope;
}

// A function declared in a block names a function of the nearest enclosing
// namespace (nothing could ever define one of the block's own): the record is
// found or created there under namespace rules, then entered in the block so
// that the name still hides the outer declarations of the same name. A
// record of the block itself under the name (a local variable) is error 4.
ParseOutcome DeclareBlockFunction(DeclaredName& d, ErrorRecord& error) {
    SymbolRecord* block = d.scope;
    SymbolRecord* local = LookupOwnName(d.name->text.c_str(), block);
    if (local && local->parent == block) return Redeclared(d, error, kDuplicateSymbol, local);
    d.scope = d.owner = NearestEnclosingNamespace(block);
    ParseOutcome settled = SettleRecord(d, error);
    d.scope = d.owner = block;
    if (settled != ParseParsed || !d.record) return settled;
    // The block's name stands for the first, in the namespace's list, of the
    // overloads the block declares: the overload walk from it meets them all.
    SymbolRecord*& entered = block->nameMap[d.record->name].first;
    if (!entered || IsAmongSameNamed(*d.record, *entered)) entered = d.record;
    return settled;
}

// Finds or creates the record the declarator stands for.
ParseOutcome SettleRecord(DeclaredName& d, ErrorRecord& error) {
    if (d.instance) {
        d.record = d.instance;
        return CompleteRecord(d, error, *d.instance);
    }
    if (IsLocalScope(*d.scope) && d.owner == d.scope && IsFunctionDeclarator(d.kind) &&
        d.onlyDeclares)
        return DeclareBlockFunction(d, error);
    SymbolRecord* f = LookupOwnName(d.name->text.c_str(), d.owner);
    if (f) {
        ParseOutcome r = CheckEarlierRecord(d, error, *f);
        if (r != ParseParsed || d.record) return r;
    }
    ParseOutcome fresh = CheckNewName(d, error);
    if (fresh != ParseParsed) return fresh;
    SymbolRecord& r = AppendChildRecord(*d.owner, SymVariable, d.name->text);
    EnterChildName(*d.owner, r);
    r.definitionFile = d.name->file;
    r.definitionLine = d.name->line;
    d.record = &r;
    return CompleteRecord(d, error, r);
}

}  // namespace

ParseOutcome SaveTokensThroughBlock(std::vector<Token>& saved) {
    saved.clear();
    int32_t depth = 0;
    for (;;) {
        Token* t = NextParserToken(saved);
        if (!t) return ParseEnd;
        if (t->kind == PunctOpenBrace) ++depth;
        else if (t->kind == PunctCloseBrace && --depth == 0) return ParseParsed;
    }
}

ParseOutcome DeclareName(DeclaredName& d, ErrorRecord& error) {
    d.record = nullptr;
    d.reportAlways = false;
    d.bodyHandled = false;
    ParseOutcome settled = SettleRecord(d, error);
    if (settled != ParseParsed) return settled;
    if (d.isMain) CurrentCompile.MainFunctionSymbol = d.record;
    if (!IsFunctionDeclarator(d.kind) || d.onlyDeclares) return ParseParsed;
    return HandleBody(d, *d.record);
}
