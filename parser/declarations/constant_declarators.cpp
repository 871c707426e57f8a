// The constant parts of a declarator suffix: an array bound and a bit-field width.
#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_services.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/operand_conversion.h"
#include "preprocessor/token_stream.h"

namespace {

// Parses an expression and converts it to int. Returns the expression
// reader's outcome; after 0, `valid` tells whether an int constant came out
// (`notConstant` stored at the current token when not).
ParseOutcome ReadIntConstant(SymbolRecord* scope, ErrorRecord& error, uint8_t allowComma,
                             uint32_t notConstant, std::vector<Token>& consumed, int32_t& value,
                             bool& valid) {
    ExprNode node;
    ParseOutcome r = ParseExpression(scope, error, node, allowComma, 1, 0, consumed, 0, nullptr);
    valid = false;
    if (r != 0) return r;
    if (!ConvertOperand(node, MakeFundamentalType(KindInt), nullptr, ConvertImplicit, scope) ||
        node.valueClass != ValueConstant) {
        SetErrorAtPosition(error, notConstant, CurrentTokenPosition);
        return ParseParsed;
    }
    value = node.value.i32;
    valid = true;
    return ParseParsed;
}

// Reads the opening token; 0 when it is `opener`, else the outcome to return.
ParseOutcome ReadOpener(TokenKind opener, ErrorRecord& error, std::vector<Token>& consumed,
                        size_t mark) {
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == opener) return ParseParsed;
    SetErrorAtToken(error, kUnexpectedToken, *t);
    return GiveBackTokensSince(consumed, mark);
}

// A stored error with the value as number, at the current token.
void StoreValueError(ErrorRecord& error, uint32_t code, int32_t value) {
    SetErrorAtPosition(error, code, CurrentTokenPosition);
    error.number = static_cast<uint32_t>(value);
}

}  // namespace

// "[" [constant] "]"
ParseOutcome ReadArrayDeclarator(ErrorRecord& error, SymbolRecord* scope, int32_t& count,
                                 uint8_t& open, std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    ParseOutcome r = ReadOpener(PunctOpenBracket, error, consumed, mark);
    if (r != 0) return r;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctCloseBracket) {
        open = 1;
        return ParseParsed;
    }
    GiveBackTokensSince(consumed, consumed.size() - 1);
    int32_t value = 0;
    bool valid = false;
    r = ReadIntConstant(scope, error, 1, kArrayBoundNotInteger, consumed, value, valid);
    if (r < 0) return r;
    if (valid && value < 0) {
        StoreValueError(error, kBadArraySize, value);
        valid = false;
    }
    if (!valid) return GiveBackTokensSince(consumed, mark) + r;
    if (!(t = NextParserToken(consumed))) return ParseEnd;
    if (t->kind != PunctCloseBracket) {
        SetErrorAtToken(error, kExpectedOtherToken, *t);
        error.secondText = "]";
        return GiveBackTokensSince(consumed, mark);
    }
    open = 0;
    count = value;
    return ParseParsed;
}

// ":" constant
ParseOutcome ReadBitFieldWidth(std::vector<Token>& consumed, SymbolRecord* scope,
                               ErrorRecord& error, int32_t& width) {
    size_t mark = consumed.size();
    ParseOutcome r = ReadOpener(PunctColon, error, consumed, mark);
    if (r != 0) return r;
    int32_t value = 0;
    bool valid = false;
    r = ReadIntConstant(scope, error, 0, kExpectedPositiveInteger, consumed, value, valid);
    if (r < 0) return r;
    if (valid && (value <= 0 || value > 32)) {
        StoreValueError(error, value <= 0 ? kBadBitFieldWidth : kBitFieldWiderThanType, value);
        valid = false;
    }
    if (!valid) return GiveBackTokensSince(consumed, mark) + r;
    width = value;
    return ParseParsed;
}
