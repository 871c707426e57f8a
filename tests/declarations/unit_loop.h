// The translation unit's loop over the global space and the resets around a
// compile, as the compile driver runs them; shared by the unit tests and the
// fuzz targets (no test framework here).
#pragma once
#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/declaration_tables.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace units {

inline ParseOutcome UnitDeclaration(SymbolRecord* scope, ErrorRecord& error) {
    return ParseDeclaration(scope, error, &CurrentCompile.GlobalConstructorList, nullptr, nullptr,
                            nullptr, 0);
}

// The namespace-level alternatives in the order the translation unit tries them.
using UnitParser = ParseOutcome (*)(SymbolRecord*, ErrorRecord&);
inline const UnitParser UnitParsers[] = {
    ParseNamespaceDefinition, ParseExternCBlock,     ParseClassDefinitionStatement,
    ParseTemplateDeclaration, ParseClassDeclaration, ParseEnumDefinitionStatement,
    ParseEnumDeclaration,     ParseTypedef,          ParseUsing,
    ParseTypenameDeclaration, UnitDeclaration,
};

// The translation unit's loop over the global space: -1 stopped, -3 cut off
// or a fatal error, 0 at the end of the input.
inline ParseOutcome RunUnitLoop() {
    for (;;) {
        Token first;
        if (!ReadTokenInto(first)) return ParseParsed;
        UnreadTokens(1, &first);
        ErrorRecord best;
        ParseOutcome furthest = 0, r = 1;
        for (UnitParser parse : UnitParsers) {
            ErrorRecord current;
            if ((r = parse(&GlobalSpace, current)) <= 0) break;
            KeepFurthestError(r, current, furthest, best);
        }
        if (r < 0) return r;
        if (r == 0) continue;
        Token next;
        if (!ReadTokenInto(next)) return ParseEnd;
        if (next.kind != PunctCloseBrace) {
            UnreadTokens(1, &next);
            if ((r = SkipToRecoveryPoint()) != ParseParsed) return r;
        }
        if (ReportDiagnostic(best)) return ParseStop;
    }
}

// Arms the nesting guard at the caller's frame while it lives, as the compile
// driver does around a compile: without it deep nesting is not stopped.
class ArmedNestingGuard {
public:
    ArmedNestingGuard() : saved_(NestingGuardBase) {
        NestingGuardBase = reinterpret_cast<uintptr_t>(&here_);
    }
    ~ArmedNestingGuard() { NestingGuardBase = saved_; }
    ArmedNestingGuard(const ArmedNestingGuard&) = delete;
    ArmedNestingGuard& operator=(const ArmedNestingGuard&) = delete;

private:
    uintptr_t saved_;
    char here_ = 0;
};

// Every global table the compile driver empties around a compile.
inline void ResetAsTheDriverDoes() {
    ResetCoreTables();
    ResetDeclarationTables();
    ResetCompileState();
    ResetDiagnostics();
}

}  // namespace units
