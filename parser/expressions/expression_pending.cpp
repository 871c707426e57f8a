// Temporary expression parser until the real one is built. It reads only the
// simplest constant forms, which it evaluates exactly: any number of "!"
// before one operand, the operand being an integer literal (decimal, octal or
// 0x hexadecimal, at most 32 bits, with u/l suffixes), a character literal,
// true, false or the marker a preprocessor `defined(NAME)` leaves behind. It
// stops after the operand, so whatever follows (an operator) is left for the
// caller, which reports it; any other operand is diagnostic 1 at it, and input
// that ends where an operand is due is the end-of-input outcome.
#include <cctype>
#include <cstdint>
#include <string>

#include "core/parse_outcome.h"
#include "parser/expressions/expression_parser.h"
#include "preprocessor/literals.h"
#include "preprocessor/token_stream.h"

namespace {

constexpr uint32_t UnexpectedTokenCode = 1;

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// An integer literal of at most 32 bits; its kind follows the suffixes.
bool ReadIntegerLiteral(const std::string& text, uint32_t& value, uint32_t& kind) {
    size_t i = 0;
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
    }
    size_t start = i;
    uint64_t v = 0;
    for (; i < text.size() && DigitValue(text[i]) < static_cast<int>(base); ++i) {
        v = v * base + static_cast<unsigned>(DigitValue(text[i]));
        if (v > 0xFFFFFFFFull) return false;
    }
    if (i == start) return false;
    bool isUnsigned = false, isLong = false;
    for (; i < text.size(); ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (c == 'u' && !isUnsigned) isUnsigned = true;
        else if (c == 'l' && !isLong) isLong = true;
        else return false;
    }
    value = static_cast<uint32_t>(v);
    kind = isLong ? (isUnsigned ? KindUnsignedLong : KindLong)
                  : (isUnsigned || v > 0x7FFFFFFF ? KindUnsignedInt : KindInt);
    return true;
}

// The value of one operand token; false when it is no form read here.
bool ReadOperand(const std::string& text, uint32_t& value, uint32_t& kind) {
    kind = KindBool;
    if (text == "true" || text == "`宏定義判斷_true") {
        value = 1;
        return true;
    }
    if (text == "false" || text == "`宏定義判斷_false") {
        value = 0;
        return true;
    }
    if (!text.empty() && text[0] == '\'') {
        ErrorRecord scratch;
        uint8_t byte = 0;
        if (!DecodeCharLiteral(text, byte, scratch)) return false;
        value = byte;
        kind = KindChar;
        return true;
    }
    return !text.empty() && text[0] >= '0' && text[0] <= '9' && ReadIntegerLiteral(text, value, kind);
}

void MakeConstant(ExprNode& node, uint32_t kind, uint32_t value, const Token& at) {
    node = ExprNode();
    node.kind = NodeExpression;
    node.valueClass = ValueConstant;
    node.type = MakeFundamentalType(kind);
    node.value.bits = 0;
    if (kind == KindBool || kind == KindChar) node.value.u8 = static_cast<uint8_t>(value);
    else node.value.u32 = value;
    node.file = static_cast<uint32_t>(at.file);
    node.line = static_cast<uint32_t>(at.line);
    node.column = static_cast<uint32_t>(at.column);
}

}  // namespace

ParseOutcome ParseExpression(SymbolRecord*, ErrorRecord& error, ExprNode& result, uint8_t,
                             uint8_t, int32_t, std::vector<Token>& consumed, uint32_t,
                             SymbolRecord*) {
    size_t negations = 0;
    for (;;) {
        const Token* token = NextParserToken(consumed);
        if (!token) return ParseEnd;
        if (token->text == "!") {
            ++negations;
            continue;
        }
        uint32_t value = 0, kind = 0;
        if (!ReadOperand(token->text, value, kind)) {
            SetErrorAt(error, UnexpectedTokenCode, token->file, static_cast<uint32_t>(token->line),
                       static_cast<uint32_t>(token->column));
            error.firstText = token->text;
            return ParseWrong;
        }
        if (negations > 0) {
            bool truth = value != 0;
            if (negations % 2 == 1) truth = !truth;
            MakeConstant(result, KindBool, truth ? 1 : 0, *token);
        } else {
            MakeConstant(result, kind, value, *token);
        }
        return ParseParsed;
    }
}
