// Temporary body until new-expression bounds are built: it fails plainly, a
// bound it cannot read is refused with an error, never accepted.
#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_services.h"
#include "preprocessor/token_stream.h"

ParseOutcome ReadFirstArrayBound(SymbolRecord*, ErrorRecord& error, ExprNode&,
                                 std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    SetErrorAtToken(error, kArrayBoundNotInteger, *t);
    return GiveBackTokensSince(consumed, mark);
}
