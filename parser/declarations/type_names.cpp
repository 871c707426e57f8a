// Type names: fundamental runs, class and enum specifiers and named types.
#include "parser/declarations/type_names.h"

#include "core/diagnostic_codes.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declaration_services.h"
#include "preprocessor/token_stream.h"

namespace {

// The specifier readers tried after the fundamental keywords, in order.
using RecordSpecifierReader = ParseOutcome (*)(SymbolRecord* scope, ErrorRecord& error,
                                               SymbolRecord** record, std::vector<Token>& consumed);

// This and the next three functions adapt readers with differing parameter orders to one
// signature, so that ReadTypeName can run them from a table.
ParseOutcome ClassDefinitionAlternative(SymbolRecord* scope, ErrorRecord& error,
                                        SymbolRecord** record, std::vector<Token>& consumed) {
    return ParseClassDefinition(scope, error, record, consumed, nullptr);
}
ParseOutcome ElaboratedClassAlternative(SymbolRecord* scope, ErrorRecord& error,
                                        SymbolRecord** record, std::vector<Token>& consumed) {
    return ParseElaboratedClassSpecifier(scope, error, record, nullptr, consumed);
}
ParseOutcome EnumDefinitionAlternative(SymbolRecord* scope, ErrorRecord& error,
                                       SymbolRecord** record, std::vector<Token>& consumed) {
    return ParseEnumDefinition(scope, error, record, consumed);
}
ParseOutcome ElaboratedEnumAlternative(SymbolRecord* scope, ErrorRecord& error,
                                       SymbolRecord** record, std::vector<Token>& consumed) {
    return ParseElaboratedEnumSpecifier(consumed, scope, error, record);
}

// A definition and an elaborated specifier begin alike, so the definition is tried first; the
// other order could accept "class A" and leave its "{" unread.
const RecordSpecifierReader RecordSpecifierReaders[] = {
    ClassDefinitionAlternative, ElaboratedClassAlternative, EnumDefinitionAlternative,
    ElaboratedEnumAlternative,
};

// Clears the template arguments but leaves the modifiers alone, so a caller that still needs the
// arguments must not use it.
void SetHead(TypeDesc& type, uint32_t category, SymbolRecord* record) {
    type.category = category;
    type.base.record = record;
    type.templateArgs.clear();
}

// A qualifier through which only a dependent member type can be named.
bool IsDependentQualifier(const SymbolRecord* q) {
    return q && (q->kind == SymClassTemplate ||
                 (q->kind == SymTemplateTypeParam && q->type.category == CategoryNone));
}

// Outcome of a named type: 0 found, -n a negative outcome, or failure with the
// error already stored and `extra` added to the count.
struct NamedTypeResult {
    ParseOutcome outcome = ParseParsed;
    // Has a meaning only when `outcome` is not negative, so the caller tests `outcome` first.
    bool failed = false;
    ParseOutcome extra = 0;
};

// Reads an optional qualification and a name, then turns the symbol found into the head of `type`.
// A positive reader outcome does not go into `outcome`; it sets `failed` and is merged into
// `best`, from which ReadTypeName works out its return value.
NamedTypeResult ReadNamedType(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                              std::vector<Token>& consumed, const char* className,
                              ParseOutcome& best) {
    NamedTypeResult result;
    ErrorRecord local;
    Token nameToken;
    SymbolRecord* found = nullptr;
    const EnumeratorEntry* enumerator = nullptr;
    SymbolRecord* qualifier = ParseQualifiedName(consumed, scope);
    // In T::value_type the member cannot be looked up while T is unbound, so no scope is passed
    // and the head gets its category with a null record.
    if (IsDependentQualifier(qualifier)) {
        ParseOutcome r = ReadNameAndLookup(nullptr, LookupMembers, nullptr, local, nameToken,
                                           consumed, &found, &enumerator, nullptr, nullptr);
        if (r < 0) {
            AssignErrorRecord(error, local);
            result.outcome = r;
            return result;
        }
        SetHead(type, CategoryDependentMember, nullptr);
        return result;
    }
    BasePath path;
    // The reader below fills this list with the arguments written after the name, so it must start
    // empty.
    type.templateArgs.clear();
    ParseOutcome r = ReadNameAndLookup(qualifier ? qualifier : scope,
                                       qualifier ? LookupInherited : LookupTypeNameInherited, scope,
                                       local, nameToken, consumed, &found, &enumerator, &path,
                                       &type.templateArgs);
    if (r < 0) {
        AssignErrorRecord(error, local);
        result.outcome = r;
        return result;
    }
    // Failure is assumed from here on; each branch that recognises a type clears the flag again.
    result.failed = true;
    if (r > 0) {
        KeepFurthestError(r, local, best, error);
        return result;
    }
    // Inside class A, "A(" begins a constructor, so A is refused as a type there, while "A* next"
    // still reads as one. The token after the name is only peeked at and goes back without
    // entering `consumed`.
    if (className && NamesMatchIgnoringTilde(nameToken.text, className)) {
        Token next;
        if (!ReadTokenInto(next)) {
            result.outcome = ParseEnd;
            return result;
        }
        UnreadTokens(1, &next);
        if (next.kind == PunctOpenParen) {
            SetErrorAtToken(error, kUnexpectedToken, nameToken);
            return result;
        }
    }
    // A null `found` is treated as a variable and so ends in the error after the switch.
    switch (found ? found->kind : static_cast<uint32_t>(SymVariable)) {
    case SymClassTemplate:
        if (!type.templateArgs.empty()) {
            // The fields are set directly because SetHead would clear the arguments just read.
            type.category = CategoryTemplateInstance;
            type.base.record = found;
            result.failed = false;
            return result;
        }
        SetErrorAtToken(error, kTemplateNeedsArguments, nameToken);
        error.secondText = nameToken.text;
        error.relatedSymbol = found;
        result.extra = 1;
        return result;
    case SymClass:
        SetHead(type, CategoryRecord, found);
        result.failed = false;
        return result;
    case SymEnum:
        // The name is an enumerator, which is a value and not a type, so it takes the error after
        // the switch.
        if (enumerator) break;
        SetHead(type, CategoryRecord, found);
        result.failed = false;
        return result;
    case SymTypedef:
        // The type behind the typedef is taken over, so the head does not refer to the typedef
        // record itself.
        AssignTypeDesc(type, found->type);
        result.failed = false;
        return result;
    case SymTemplateTypeParam:
        // A parameter with no type recorded, or with a template instance, is named as itself; with
        // another type recorded, that type takes its place.
        if (found->type.category == CategoryNone || found->type.category == CategoryTemplateInstance)
            SetHead(type, CategoryTemplateParameter, found);
        else
            AssignTypeDesc(type, found->type);
        result.failed = false;
        return result;
    default: break;
    }
    SetErrorAtToken(error, kUnexpectedToken, nameToken);
    return result;
}

}  // namespace

// Tries the fundamental keywords, then the four specifier readers, then a named type, and stops at
// the first that returns 0. A negative outcome is returned at once, while a positive one means
// "not this form" and moves on to the next.
ParseOutcome ReadTypeName(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                          std::vector<Token>& consumed, const char* className) {
    size_t mark = consumed.size();
    type.modifiers.clear();
    const Token* first = PeekParserToken();
    if (!first) return ParseEnd;
    bool typenameKeyword = first->kind == KwTypename;
    if (typenameKeyword) NextParserToken(consumed);

    uint32_t kind = 0;
    ParseOutcome best = ReadFundamentalTypeSpecifiers(error, &kind, consumed);
    if (best < 0) return best;
    if (best == 0) {
        SetHead(type, CategoryFundamental, nullptr);
        // Set after SetHead, which writes base.record; the category tells later code which member
        // of `base` to read.
        type.base.word = kind;
        return ParseParsed;
    }
    for (RecordSpecifierReader reader : RecordSpecifierReaders) {
        // Each attempt writes to its own error record, so a later failure does not simply
        // overwrite the error kept so far.
        ErrorRecord local;
        SymbolRecord* record = nullptr;
        ParseOutcome r = reader(scope, local, &record, consumed);
        if (r < 0) {
            AssignErrorRecord(error, local);
            return r;
        }
        if (r == 0) {
            SetHead(type, CategoryRecord, record);
            return ParseParsed;
        }
        // No tokens are given back between readers, so a reader that returns a positive outcome
        // must have restored the stream itself.
        KeepFurthestError(r, local, best, error);
    }
    NamedTypeResult named = ReadNamedType(scope, error, type, consumed, className, best);
    if (named.outcome < 0) return named.outcome;
    if (!named.failed) return ParseParsed;
    // Drops whatever the failed attempt left in the head, template arguments included.
    // DeclareTypedef takes CategoryNone to mean that no type was written and uses int.
    SetHead(type, CategoryNone, nullptr);
    // After "typename" the failure is final and the tokens stay consumed. Without it they are
    // given back, and the positive sum lets the caller try another reading.
    if (typenameKeyword) return ParseWrong;
    return GiveBackTokensSince(consumed, mark) + best + named.extra;
}
