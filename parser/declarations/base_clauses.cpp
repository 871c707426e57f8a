// Base clauses: the base specifiers of a class head with their access and
// virtual keywords, the refusals of bases that cannot be bases, and where
// each base's sub-object, slot block and virtual-base block will sit.
#include <unordered_set>

#include "core/diagnostic_codes.h"
#include "core/name_lookup.h"
#include "core/qualified_names.h"
#include "core/type_queries.h"
#include "parser/declarations/class_parser.h"
#include "preprocessor/token_stream.h"

namespace {

// One clause being read: the entries so far with their name tokens.
struct ClauseState {
    SymbolRecord* scope;
    ErrorRecord& error;
    BaseClause& clause;
    std::vector<Token>& consumed;
    std::vector<Token> names;
    std::unordered_set<const SymbolRecord*> listed;
    ParseOutcome extra = 0;  // the count of a name reader that failed
};

// The outcome of one step: go on, failed with the error stored, or pass up.
enum StepResult : int32_t { StepDone = 0, StepFailed = 1 };

// The keywords before a base name, in any order, each at most once.
ParseOutcome ReadSpecifierKeywords(ClauseState& s, BaseEntry& entry) {
    bool accessSeen = false;
    for (;;) {
        Token* t = NextParserToken(s.consumed);
        if (!t) return ParseEnd;
        AccessKind access = AccessPublic;
        bool word = AccessOfKeyword(t->text, access);
        bool isVirtual = t->kind == KwVirtual;
        if (!word && !isVirtual) {
            GiveBackTokensSince(s.consumed, s.consumed.size() - 1);
            return StepDone;
        }
        if ((word && accessSeen) || (isVirtual && entry.isVirtual)) {
            SetErrorAtToken(s.error, kBadBaseSpecifiers, *t);
            s.error.firstText.clear();
            return StepFailed;
        }
        if (word) {
            entry.access = access;
            accessSeen = true;
            continue;
        }
        entry.isVirtual = 1;
        entry.offsetOrVirtualIndex = s.clause.virtualBaseEntryCount++;
        s.clause.hasVirtualBases = 1;
    }
}

// The base's name, qualified or looked up from the scope outwards, and the
// class it names.
ParseOutcome ReadBaseName(ClauseState& s, Token& name, SymbolRecord*& base) {
    SymbolRecord* found = nullptr;
    SymbolRecord* qualifier = ParseQualifiedName(s.consumed, s.scope);
    ParseOutcome r = qualifier
                         ? ReadNameAndLookup(qualifier, LookupMembers, s.scope, s.error, name,
                                             s.consumed, &found, nullptr, nullptr, nullptr)
                         : ReadNameAndLookup(s.scope, LookupTypeName, s.scope, s.error, name,
                                             s.consumed, &found, nullptr, nullptr, nullptr);
    if (r < 0) return r;
    if (r > 0) {
        s.extra = r;
        return StepFailed;
    }
    base = found && found->kind == SymTypedef ? GetClassOfType(found->type) : found;
    if (!base || base->kind != SymClass) {
        SetErrorAtToken(s.error, kNotAClass, name);
        s.error.relatedSymbol = found && found->kind != SymTypedef ? found : nullptr;
        return StepFailed;
    }
    return StepDone;
}

// Stores the 165 of a base that is not complete.
void SetUndefinedBase(ClauseState& s, const Token& name, const SymbolRecord& base) {
    SetErrorAtToken(s.error, kUndefinedClass, name);
    s.error.secondText = base.name;
}

// One base specifier, appended to the clause.
ParseOutcome ReadBaseSpecifier(ClauseState& s, uint32_t defaultAccess) {
    BaseEntry entry;
    entry.access = defaultAccess;
    ParseOutcome r = ReadSpecifierKeywords(s, entry);
    if (r != StepDone) return r;
    Token name;
    SymbolRecord* base = nullptr;
    if ((r = ReadBaseName(s, name, base)) != StepDone) return r;
    if (!s.listed.insert(base).second) {
        SetErrorAtToken(s.error, kDuplicateBase, name);
        return StepFailed;
    }
    if (ClassesBeingDefined.count(base)) {
        SetUndefinedBase(s, name, *base);
        return StepFailed;
    }
    entry.baseClass = base;
    s.clause.bases.push_back(entry);
    s.names.push_back(name);
    return StepDone;
}

// Completes every base and places its sub-object and blocks.
ParseOutcome PlaceBases(ClauseState& s) {
    BaseClause& c = s.clause;
    for (size_t i = 0; i < c.bases.size(); ++i) {
        BaseEntry& e = c.bases[i];
        SymbolRecord& base = *e.baseClass;
        if (EnsureClassInstantiated(&base)) {
            SetUndefinedBase(s, s.names[i], base);
            return StepFailed;
        }
        if (!e.isVirtual) {
            e.offsetOrVirtualIndex = c.nonVirtualSize;
            c.nonVirtualSize += base.sizeWithoutVirtualBases;
        }
        e.slotIndex = c.slotCount;
        e.primarySlotIndex = -1;
        e.virtualBaseIndex = c.virtualBaseEntryCount;
        c.slotCount += base.slotCount;
        c.virtualBaseEntryCount += base.virtualBaseEntryCount;
    }
    return StepDone;
}

}  // namespace

ParseOutcome ReadBaseClause(SymbolRecord* scope, ErrorRecord& error, BaseClause& clause,
                            std::vector<Token>& consumed, uint32_t defaultAccess,
                            uint8_t& templateFlag) {
    const size_t mark = consumed.size();
    clause = BaseClause();
    ClauseState s{scope, error, clause, consumed, {}, {}};
    for (;;) {
        ParseOutcome r = ReadBaseSpecifier(s, defaultAccess);
        if (r < 0) return r;
        if (r == StepFailed) return GiveBackTokensSince(consumed, mark) + s.extra;
        Token* t = NextParserToken(consumed);
        if (t && t->kind == PunctComma) continue;
        if (t) GiveBackTokensSince(consumed, consumed.size() - 1);
        break;
    }
    // A template instance's parameters are seen in its head only.
    PopTemplateParameterList(templateFlag);
    templateFlag = 0;
    if (PlaceBases(s) == StepFailed) return GiveBackTokensSince(consumed, mark);
    return ParseParsed;
}
