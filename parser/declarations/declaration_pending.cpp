// Temporary bodies until class bodies, class and enum specifiers, operator-function
// names and constant expressions are built. Each fails plainly: a construct it
// cannot read is refused with an error, never accepted.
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

const TokenKind ClassKeys[] = {KwClass, KwStruct, KwUnion, TokenUnset};

// A plain decimal literal's value; false for any other token (or above 2^31-1).
bool DecimalLiteralValue(const std::string& text, int32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > 0x7FFFFFFF) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

ParseOutcome ParseClassBody(SymbolRecord*, SymbolRecord*, uint8_t) { return ParseEnd; }

ParseOutcome ParseClassDefinition(SymbolRecord*, ErrorRecord& error, SymbolRecord** record,
                                  std::vector<Token>& consumed, SymbolRecord*) {
    *record = nullptr;
    return RefuseConstruct(error, consumed, ClassKeys);
}

ParseOutcome ParseElaboratedClassSpecifier(SymbolRecord*, ErrorRecord& error,
                                           SymbolRecord** record, Token*,
                                           std::vector<Token>& consumed) {
    *record = nullptr;
    return RefuseConstruct(error, consumed, ClassKeys);
}

ParseOutcome ReadOperatorFunctionName(std::vector<Token>& consumed, ErrorRecord& error,
                                      SymbolRecord*, Token&) {
    static const TokenKind OperatorKeyword[] = {KwOperator, TokenUnset};
    return RefuseConstruct(error, consumed, OperatorKeyword);
}

// Only "[]" and a plain decimal literal bound are read until constant
// expressions exist; any other bound is refused as not constant (81).
ParseOutcome ReadArrayDeclarator(ErrorRecord& error, SymbolRecord*, int32_t& count,
                                 uint8_t& open, std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctOpenBracket) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(consumed, mark);
    }
    if (!(t = NextParserToken(consumed))) return ParseEnd;
    if (t->kind == PunctCloseBracket) {
        open = 1;
        return ParseParsed;
    }
    int32_t value = 0;
    if (!DecimalLiteralValue(t->text, value)) {
        SetErrorAtToken(error, kArrayBoundNotInteger, *t);
        return GiveBackTokensSince(consumed, mark);
    }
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

// Only a plain decimal literal width is read until constant expressions exist.
ParseOutcome ReadBitFieldWidth(std::vector<Token>& consumed, SymbolRecord*, ErrorRecord& error,
                               int32_t& width) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctColon) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(consumed, mark);
    }
    if (!(t = NextParserToken(consumed))) return ParseEnd;
    int32_t value = 0;
    if (!DecimalLiteralValue(t->text, value) || value == 0 || value > 32) {
        uint32_t code = !DecimalLiteralValue(t->text, value) ? kExpectedPositiveInteger
                        : value == 0                         ? kBadBitFieldWidth
                                                             : kBitFieldWiderThanType;
        SetErrorAtToken(error, code, *t);
        error.number = static_cast<uint32_t>(value);
        return GiveBackTokensSince(consumed, mark);
    }
    width = value;
    return ParseParsed;
}

ParseOutcome ReadFirstArrayBound(SymbolRecord*, ErrorRecord& error, ExprNode&,
                                 std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    SetErrorAtToken(error, kArrayBoundNotInteger, *t);
    return GiveBackTokensSince(consumed, mark);
}
