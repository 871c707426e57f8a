// Inline-assembler statements: each source line becomes one StmtInlineAsm node whose
// text the inline-assembler bridge hands to the host's assembler parser when
// the function's code is generated.
#include <utility>

#include "parser/statements/statement_helpers.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

// Joins the tokens of the line that starts with `first`, each followed by one
// blank, into `line`: 0, or -3. In a block a "}" ends the line and is left unread.
ParseOutcome ReadAsmLine(Token first, bool inBlock, ExprNode& line) {
    Token token = std::move(first);
    for (;;) {
        line.text += token.text;
        line.text += ' ';
        SetOwnPosition(line, token);
        int32_t r = ReadTokenOnLine(token, token.line);
        if (r < 0) return ParseEnd;
        if (r == 0) return ParseParsed;
        if (inBlock && token.kind == PunctCloseBrace) {
            UnreadTokens(1, &token);
            return ParseParsed;
        }
    }
}

}  // namespace

// "_asm" line | "_asm" "{" { [label] line } "}"
ParseOutcome ParseAsmStatement(SymbolRecord* scope, ErrorRecord& error,
                               std::vector<ExprNode>& statements, ScopeEventList& events) {
    Token keyword, next;
    ParseOutcome r = ReadLeadingToken(error, KwAsm, keyword);
    if (r != ParseParsed) return r;
    if (!ReadTokenInto(next)) return ParseEnd;
    const bool inBlock = next.kind == PunctOpenBrace;
    if (!inBlock) UnreadTokens(1, &next);
    for (;;) {
        if (inBlock) {
            // Labels at the start of a line are ordinary goto labels.
            while ((r = ParseLabelDefinition(scope, statements, events)) == ParseParsed) {
            }
            if (r < 0) return r;
        }
        Token first;
        if (!ReadTokenInto(first)) return ParseEnd;
        if (inBlock && first.kind == PunctCloseBrace) return ParseParsed;
        ExprNode line = MakeStatementNode(StmtInlineAsm);
        line.value.symbol = scope;
        if ((r = ReadAsmLine(std::move(first), inBlock, line)) != ParseParsed) return r;
        statements.push_back(std::move(line));
        if (!inBlock) return ParseParsed;
    }
}
