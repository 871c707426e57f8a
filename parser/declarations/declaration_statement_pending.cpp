// Temporary body until variable initialisation and storage are built: it does
// only what is certain without them.
#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/storage_offsets.h"
#include "preprocessor/token_stream.h"

// A data member (no statement list) gets its offset in its class. No
// initialiser can be read yet: an "=" is refused with error 1 at it. Any other
// variable without initialiser is left as its declared name made it, with no
// statements and no storage assigned.
ParseOutcome InitialiseDefinedVariable(const DefinedVariable& variable, ErrorRecord& error,
                                       std::vector<Token>& consumed) {
    SymbolRecord* owner = variable.record->parent;
    if (!variable.statements && owner && owner->kind == SymClass) {
        if (AssignStorageOffset(*variable.record)) return ParseParsed;
        SetErrorAtToken(error, kBadArraySize, *variable.name);
        error.firstText = variable.name->text;
        return ParseWrong;
    }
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

