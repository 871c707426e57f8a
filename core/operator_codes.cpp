/*
 * Maps an operator code to its source text by plain array index, so the table must keep the order
 * of OperatorCode; the operand codes 43, 44 and 52 hold empty strings there.
 */
#include "core/operator_codes.h"

namespace {

const char* const OperatorTexts[] = {
    "",   ",",  "=",  "+=", "-=", "<<=", ">>=", "&=", "^=", "|=", "?",  "||", "&&", "|",
    "^",  "&",  "==", "!=", "<",  ">",   "<=",  ">=", ">>", "<<", "+",  "-",  "*",  "/",
    "%",  ".*", "->*", "new", "delete", "sizeof", "!", "~", "()", "(", "[", "++", "--", ".",
    "->", "",   "",   "static_cast", "dynamic_cast", "const_cast", "reinterpret_cast",
    "*=", "/=", "%=", "",
};
static_assert(sizeof OperatorTexts / sizeof OperatorTexts[0] == HighestOperatorCode + 1,
              "one text per operator code");

}  // namespace

const char* OperatorText(uint32_t code) {
    return code <= HighestOperatorCode ? OperatorTexts[code] : "";
}
