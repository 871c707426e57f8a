/*
 * Carries a newly declared name from its checks to its record, or its error to the host. The two
 * checks write `error` only when they return true. EnterNamedRecord makes no check itself, so a
 * caller runs them first and passes a filled error to ReportAndRecover.
 */
#include "parser/declarations/scope_entries.h"

#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "preprocessor/token_stream.h"

bool NameClashesWithClassOrBase(const Token& name, SymbolRecord* scope, ErrorRecord& error) {
    // A local record takes the trial position, so `error` keeps its contents when nothing clashes.
    ErrorRecord clash;
    SetErrorAtToken(clash, 0, name);
    if (!IsNameOfClassOrBase(name.text, scope, clash)) return false;
    AssignErrorRecord(error, clash);
    return true;
}

bool NameExistsInScope(const Token& name, SymbolRecord* scope, ErrorRecord& error) {
    SymbolRecord* found = LookupOwnName(name.text.c_str(), scope);
    if (!found) return false;
    SetErrorAtToken(error, kDuplicateSymbol, name);
    error.relatedSymbol = found;
    return true;
}

SymbolRecord& EnterNamedRecord(SymbolRecord& scope, uint32_t kind, const Token& name) {
    SymbolRecord& r = AppendChildRecord(scope, kind, name.text);
    r.definitionFile = name.file;
    r.definitionLine = name.line;
    EnterChildName(scope, r);
    return r;
}

ParseOutcome ReportAndRecover(const ErrorRecord& error) {
    if (ReportDiagnostic(error)) return ParseStop;
    return SkipToRecoveryPoint();
}
