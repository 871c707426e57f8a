// Temporary bodies until variable initialisation and storage, the operator-
// function rules and class completion's slot search are built. Each fails
// plainly or does only what is certain without the missing part.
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

// Every operator-function declaration is refused until its rules are built.
bool CheckOperatorFunctionDeclaration(const TypeDesc&, ErrorRecord& error, const char* name,
                                      SymbolRecord*) {
    error.code = kUnexpectedToken;
    error.firstText = name;
    return false;
}
