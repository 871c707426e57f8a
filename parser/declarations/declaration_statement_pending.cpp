// Temporary bodies until variable initialisation and storage and class
// completion's slot search are built. Each fails plainly or does only what is
// certain without the missing part.
#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/vtable_slots.h"
#include "preprocessor/token_stream.h"

// No initialiser can be read yet: an "=" is refused with error 1 at it. A
// variable without initialiser is left as its declared name made it, with no
// statements and no storage assigned.
ParseOutcome InitialiseDefinedVariable(const DefinedVariable&, ErrorRecord& error,
                                       std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctAssign) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return ParseWrong;
    }
    GiveBackTokensSince(consumed, mark);
    return ParseParsed;
}

// A function whose parent has no bases overrides nothing; with bases the slot
// search cannot be made yet, so nothing is recorded as overridden.
SymbolRecord* FindOverriddenVirtualsInBases(SymbolRecord*) { return nullptr; }
