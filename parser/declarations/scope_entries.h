// Entering a newly declared name in a scope, and the two checks every such
// name passes first: it must not be named like the enclosing class or one of
// its direct bases, and it must not exist in the scope yet.
#pragma once
#include <cstdint>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"

// True when `name` is the name of the class `scope` (41) or of one of its direct
// bases (45); the error is then stored at the name with the name as first text.
bool NameClashesWithClassOrBase(const Token& name, SymbolRecord* scope, ErrorRecord& error);
// True when `name` is already a member or enumerator of `scope` itself; error 4
// is then stored at the name, related to the record found.
bool NameExistsInScope(const Token& name, SymbolRecord* scope, ErrorRecord& error);
// Appends a record of `kind` named by `name` to the scope's child list and name
// map, defined at the name's file and line.
SymbolRecord& EnterNamedRecord(SymbolRecord& scope, uint32_t kind, const Token& name);
// Reports the stored error: -1 when the host says stop, else the recovery skip's
// outcome (0, or -3 at the end of input).
ParseOutcome ReportAndRecover(const ErrorRecord& error);
