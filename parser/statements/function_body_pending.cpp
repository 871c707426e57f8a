// Temporary body until the function-body compiler is built: the body is
// skipped whole (a constructor's initialiser list, then the balanced braces)
// and nothing is built for it, so the declaration loop goes on after it.
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

ParseOutcome CompileFunctionBody(SymbolRecord*) {
    std::vector<Token> body;
    int32_t depth = 0;
    for (;;) {
        Token* t = NextParserToken(body);
        if (!t) return ParseEnd;
        if (t->kind == PunctOpenBrace) ++depth;
        else if (t->kind == PunctCloseBrace && --depth <= 0) return ParseParsed;
        body.clear();
    }
}
