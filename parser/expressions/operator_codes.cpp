/*
 * Turns an operator code into its spelling by indexing a constant table, with an empty string for
 * codes beyond it.
 */
#include "parser/expressions/operator_codes.h"

namespace {

// The position is the code, so order matters: 36 gives "()" and 37 gives "(".
const char* const OperatorTexts[HighestOperatorCode + 1] = {
    "",   ",",  "=",  "+=", "-=", "<<=", ">>=", "&=", "^=", "|=", "?",  "||", "&&", "|",
    "^",  "&",  "==", "!=", "<",  ">",   "<=",  ">=", ">>", "<<", "+",  "-",  "*",  "/",
    "%",  ".*", "->*", "new", "delete", "sizeof", "!", "~", "()", "(", "[", "++", "--", ".",
    "->", "",   "",   "static_cast", "dynamic_cast", "const_cast", "reinterpret_cast",
    "*=", "/=", "%=", "",
};

}  // namespace

const char* OperatorText(uint32_t code) {
    return code <= HighestOperatorCode ? OperatorTexts[code] : "";
}
