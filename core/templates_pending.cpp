// Temporary body until template arguments are built. An argument list is
// recognised but cannot be read: "<" is refused with error 1 (nothing is
// consumed); no "<" is the ordinary positive answer.
#include "core/diagnostic_codes.h"
#include "core/templates.h"

#include "preprocessor/token_stream.h"

ParseOutcome ParseTemplateArgumentList(SymbolRecord*, ErrorRecord& error,
                                       std::vector<Token>& consumed, std::vector<ExprNode>&) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    bool opensList = t->kind == PunctLess;
    if (opensList) {
        SetErrorAt(error, kUnexpectedToken, t->file, static_cast<uint32_t>(t->line),
                   static_cast<uint32_t>(t->column));
        error.firstText = t->text;
        error.relatedSymbol = nullptr;
    }
    ParseOutcome givenBack = GiveBackTokensSince(consumed, mark);
    return opensList ? ParseWrong : givenBack;
}
