// Declarations introduced by "typename": the type name is read and discarded.
// They are an alternative of every member loop and of the block loop.
#include "core/diagnostic_codes.h"
#include "parser/declarations/scope_entries.h"
#include "parser/declarations/type_names.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

// "typename" type-name ";"
ParseOutcome ParseTypenameDeclaration(SymbolRecord* scope, ErrorRecord& error) {
    std::vector<Token> consumed = TakeTokenVector();
    Token* first = NextParserToken(consumed);
    if (!first) return ParseEnd;
    const bool isTypename = first->kind == KwTypename;
    if (!isTypename) SetErrorAtToken(error, kUnexpectedToken, *first);
    GiveBackTokensSince(consumed, 0);
    if (!isTypename) {
        KeepTokenVector(std::move(consumed));
        return 1;
    }
    TypeDesc type;
    ParseOutcome r = ReadTypeName(scope, error, type, consumed, nullptr);
    if (r == ParseWrong) {
        r = ReportAndRecover(error);
    } else if (r == ParseParsed) {
        Token* end = NextParserToken(consumed);
        if (!end) {
            r = ParseEnd;
        } else if (end->kind != PunctSemicolon) {
            // Not this construct (`typename T::type x;` is a declaration): the
            // loop that tried it decides what to report.
            SetErrorAtToken(error, kExpectedOtherToken, *end);
            error.secondText = ";";
            r = GiveBackTokensSince(consumed, 0);
        }
    }
    KeepTokenVector(std::move(consumed));
    return r;
}
