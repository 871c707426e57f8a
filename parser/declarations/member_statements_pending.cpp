// Temporary body until typename declarations are built. It recognises
// nothing: the first token is given back with error 1, so that the member
// loops go on to their next alternative.
#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_services.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

ParseOutcome DeclineConstruct(ErrorRecord& error) {
    std::vector<Token> consumed;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    SetErrorAtToken(error, kUnexpectedToken, *t);
    return GiveBackTokensSince(consumed, 0);
}

}  // namespace

ParseOutcome ParseTypenameDeclaration(SymbolRecord*, ErrorRecord& error) {
    return DeclineConstruct(error);
}
