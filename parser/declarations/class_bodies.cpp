// Class bodies: everything after a class's name (the base clause, the "{",
// the member declarations and the "}"), then the hand-over to completion.
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "parser/declarations/class_completion.h"
#include "parser/declarations/class_parser.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "preprocessor/token_stream.h"

namespace {

using MemberAlternative = ParseOutcome (*)(SymbolRecord* cls, ErrorRecord& error);

ParseOutcome MemberDeclaration(SymbolRecord* cls, ErrorRecord& error) {
    return ParseDeclaration(cls, error, nullptr, nullptr, nullptr, nullptr, 1);
}

// The member forms, in the order they are tried.
const MemberAlternative MemberAlternatives[] = {
    ParseClassDefinitionStatement,
    ParseClassDeclaration,
    ParseTemplateDeclaration,
    ParseEnumDefinitionStatement,
    ParseEnumDeclaration,
    ParseTypedef,
    ParseUsing,
    ParseAccessSpecifier,
    ParseAccessDeclaration,
    ParseFriendDeclaration,
    ParseTypenameDeclaration,
    MemberDeclaration,
};

// What one round of the member loop ended with, besides a negative outcome.
enum MemberRound : int32_t { MemberRead = 0, BodyClosed = 1 };

// One member: the first alternative that parses, or the furthest error
// reported and skipped; the "}" ends the body.
ParseOutcome ParseMember(SymbolRecord* cls) {
    ErrorRecord kept, scratch;
    ParseOutcome furthest = 0;
    for (MemberAlternative parse : MemberAlternatives) {
        ParseOutcome r = parse(cls, scratch);
        if (r == ParseParsed) return MemberRead;
        if (r < 0) return r;
        KeepFurthestError(r, scratch, furthest, kept);
    }
    Token t;
    if (!ReadTokenInto(t)) return ParseEnd;
    if (t.kind == PunctCloseBrace) return BodyClosed;
    if (kept.code == 0) SetErrorAtToken(kept, kUnexpectedToken, t);
    if (ReportDiagnostic(kept)) return ParseStop;
    UnreadTokens(1, &t);
    ParseOutcome skipped = SkipToRecoveryPoint();
    return skipped < 0 ? skipped : MemberRead;
}

// The fields a body starts from: defined from here on, empty.
void BeginClassBody(SymbolRecord& cls) {
    cls.state = StateDefined;
    cls.hasVirtualBases = 0;
    cls.address = 0;
    BitFieldFreeBits(cls) = 0;
    cls.slotCount = 0;
    cls.virtualBaseEntryCount = 0;
}

// At the "{": the base clause's entries and totals become the class's.
void TakeBaseClause(SymbolRecord& cls, BaseClause& clause) {
    cls.bases = std::move(clause.bases);
    cls.address = static_cast<int32_t>(clause.nonVirtualSize);
    cls.slotCount = clause.slotCount;
    cls.virtualBaseEntryCount = clause.virtualBaseEntryCount;
    cls.hasVirtualBases = clause.hasVirtualBases;
}

// Keeps the class in ClassesBeingDefined while its body is parsed, and pops a
// template instance's parameter list on the way out if nothing popped it.
struct BodyScope {
    ClassRegistration registration;
    uint8_t parameters;
    BodyScope(SymbolRecord* cls, uint8_t instanceFlag) : parameters(instanceFlag) {
        EnterClassRegistration(cls, registration);
    }
    ~BodyScope() {
        PopTemplateParameterList(parameters);
        LeaveClassRegistration(registration);
    }
};

// The head after the name: an optional base clause, then the "{". 0 at the
// "{"; a failure is reported and skipped, and `finished` says the body is over
// with the outcome returned.
ParseOutcome ReadBodyHead(SymbolRecord* cls, SymbolRecord* scope, BodyScope& body,
                          BaseClause& clause, bool& finished) {
    finished = true;
    ErrorRecord error;
    Token t;
    if (!ReadTokenInto(t)) return ParseEnd;
    if (t.kind == PunctColon) {
        if (cls->unionFlag == 1) {
            SetErrorAtToken(error, kUnionWithBase, t);
            return ReportAndSkip(error);
        }
        std::vector<Token> consumed;
        uint32_t access = cls->defaultAccess == AccessPrivate ? AccessPrivate : AccessPublic;
        ParseOutcome r = ReadBaseClause(scope, error, clause, consumed, access, body.parameters);
        if (r < 0) return r;
        if (r > 0) return ReportAndSkip(error);
        if (!ReadTokenInto(t)) return ParseEnd;
    }
    PopTemplateParameterList(body.parameters);
    body.parameters = 0;
    if (t.kind != PunctOpenBrace) {
        SetErrorAtToken(error, kExpectedOtherToken, t);
        error.secondText = "{";
        UnreadTokens(1, &t);
        return ReportAndSkip(error);
    }
    finished = false;
    return ParseParsed;
}

}  // namespace

ParseOutcome ParseClassBody(SymbolRecord* cls, SymbolRecord* scope, uint8_t instanceFlag) {
    BodyScope body(cls, instanceFlag);
    if (NestingGuard()) return ParseEnd;
    BeginClassBody(*cls);
    BaseClause clause;
    bool finished = false;
    ParseOutcome r = ReadBodyHead(cls, scope, body, clause, finished);
    if (finished) return r;
    TakeBaseClause(*cls, clause);
    for (;;) {
        r = ParseMember(cls);
        if (r < 0) return r;
        if (r == BodyClosed) break;
    }
    return CompleteClass(cls, instanceFlag);
}
