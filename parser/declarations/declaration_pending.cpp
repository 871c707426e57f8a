// Temporary bodies until enum specifiers and new-expression bounds are built.
// Each fails plainly: a construct it cannot read is refused with an error,
// never accepted.
#include <cstdlib>
#include <cstring>

#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_services.h"
#include "preprocessor/token_stream.h"

namespace {

// Reads one token; when its kind is one of `keywords` (ended by TokenUnset) the
// construct is recognised but cannot be parsed yet: -2 with error 1 at it.
// Otherwise error 1 too, the token is given back and the outcome is 1.
ParseOutcome RefuseConstruct(ErrorRecord& error, std::vector<Token>& consumed,
                             const TokenKind* keywords) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    SetErrorAtToken(error, kUnexpectedToken, *t);
    for (const TokenKind* k = keywords; *k != TokenUnset; ++k)
        if (t->kind == *k) return ParseWrong;
    return GiveBackTokensSince(consumed, mark);
}

const TokenKind EnumKeys[] = {KwEnum, TokenUnset};

}  // namespace

ParseOutcome ParseEnumDefinition(SymbolRecord*, ErrorRecord& error, SymbolRecord** record,
                                 std::vector<Token>& consumed) {
    *record = nullptr;
    return RefuseConstruct(error, consumed, EnumKeys);
}

ParseOutcome ParseElaboratedEnumSpecifier(std::vector<Token>& consumed, SymbolRecord*,
                                          ErrorRecord& error, SymbolRecord** record) {
    *record = nullptr;
    return RefuseConstruct(error, consumed, EnumKeys);
}

ParseOutcome ReadFirstArrayBound(SymbolRecord*, ErrorRecord& error, ExprNode&,
                                 std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    SetErrorAtToken(error, kArrayBoundNotInteger, *t);
    return GiveBackTokensSince(consumed, mark);
}
