// The operator-code table: precedences and texts line up with the codes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/operator_codes.h"

namespace {

// Checks a sample of operator codes against their texts and precedences, then the assignment
// predicate against precedence 2 over the codes from 1 up. The precedence array is indexed
// directly by code, so codes and entries must stay in step when an operator is added.
TEST(OperatorCodesTest, PrecedenceAndTextOfEachCode) {
    struct Case {
        uint32_t code;
        const char* text;
        int32_t precedence;
    } cases[] = {
        {OpComma, ",", 1},        {OpAssign, "=", 2},        {OpOrAssign, "|=", 2},
        {OpConditional, "?", 3},  {OpLogicalOr, "||", 4},    {OpBitAnd, "&", 8},
        {OpGreaterEqual, ">=", 10}, {OpShl, "<<", 11},       {OpMod, "%", 13},
        {OpArrowStar, "->*", 14}, {OpNew, "new", NoPrecedence}, {OpCast, "()", 15},
        {OpParen, "(", 16},       {OpDecrement, "--", 17},   {OpArrow, "->", 18},
        {OpReinterpretCast, "reinterpret_cast", NoPrecedence},
        {OpMulAssign, "*=", 2},   {OpModAssign, "%=", 2},    {OpTypeId, "", NoPrecedence},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(OperatorText(c.code), c.text) << c.code;
        EXPECT_EQ(OperatorPrecedence[c.code], c.precedence) << c.code;
    }
    // The first code past the end must yield an empty text, not a null pointer.
    EXPECT_STREQ(OperatorText(HighestOperatorCode + 1), "");
}

TEST(OperatorCodesTest, AssignmentsAreExactlyTheRightGroupingBinaries) {
    for (uint32_t code = 1; code <= HighestOperatorCode; ++code)
        EXPECT_EQ(IsAssignmentOperator(code), OperatorPrecedence[code] == 2) << code;
}

}  // namespace
