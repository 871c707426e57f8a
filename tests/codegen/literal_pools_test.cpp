// The floating-constant and string-literal pools: offsets, sharing, area images,
// and code that reads pooled values on the emulator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "codegen/mnemonic_table.h"
#include "emulator_fixture.h"

using namespace asmtest;

namespace {

// The pools are global state, and the tests expect exact offsets counted from 0, so each test
// starts from a reset and leaves nothing behind for the next.
class LiteralPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCodegenTables(); }
    void TearDown() override { ResetCodegenTables(); }
};

// Float and Double pass zero for the value of the kind they don't use, and return only the byte
// offset in the shared area.
uint32_t Float(float value) { return InternFloatConstant(FloatConstantFloat, value, 0.0).offset; }
uint32_t Double(double value) {
    return InternFloatConstant(FloatConstantDouble, 0.0f, value).offset;
}

// The float takes bytes 0 to 3 and the double bytes 4 to 11, which makes 12 in all; asking again
// for either adds nothing. The copies through memcpy read the double at an offset that isn't a
// multiple of 8.
TEST_F(LiteralPoolTest, ConstantsArePackedAndShared) {
    EXPECT_EQ(Float(1.5f), 0u);
    EXPECT_EQ(Double(2.0), 4u);  // packed: not aligned to 8
    EXPECT_EQ(Float(1.5f), 0u);
    EXPECT_EQ(Double(2.0), 4u);
    EXPECT_EQ(LiteralPools.FloatConstantAreaSize, 12u);
    ASSERT_EQ(LiteralPools.FloatConstantList.size(), 2u);
    std::vector<uint8_t> area = FloatConstantAreaBytes();
    ASSERT_EQ(area.size(), 12u);
    float f;
    double d;
    std::memcpy(&f, &area[0], 4);
    std::memcpy(&d, &area[4], 8);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.0);
}

// The offsets add up as 4 for the float, then 8 and 8 for the doubles, then 4 for the float zero,
// 24 in all. Either sign of zero finds the entry made first, so the sign of a later zero is lost.
TEST_F(LiteralPoolTest, KindsAreSeparateAndEqualityIsNumeric) {
    EXPECT_EQ(Float(1.0f), 0u);
    EXPECT_EQ(Double(1.0), 4u);   // same value, other kind
    EXPECT_EQ(Double(0.0), 12u);
    EXPECT_EQ(Double(-0.0), 12u);  // -0.0 == 0.0: the first one stays
    EXPECT_EQ(Float(-0.0f), 20u);
    EXPECT_EQ(Float(0.0f), 20u);
    const FloatConstantEntry& zero = InternFloatConstant(FloatConstantDouble, 0.0f, -0.0);
    double stored;
    std::memcpy(&stored, zero.value, 8);
    EXPECT_FALSE(std::signbit(stored));
    EXPECT_EQ(LiteralPools.FloatConstantAreaSize, 24u);
}

// A NaN compares unequal even to itself, so a numeric lookup never finds an earlier one: 8 + 8 + 4
// gives 20 bytes.
TEST_F(LiteralPoolTest, EveryNanGetsItsOwnEntry) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Double(nan), 0u);
    EXPECT_EQ(Double(nan), 8u);
    EXPECT_EQ(Float(std::numeric_limits<float>::quiet_NaN()), 16u);
    EXPECT_EQ(LiteralPools.FloatConstantAreaSize, 20u);
}

// Callers may hold the returned reference, so growth must not move entries. No i + 0.5 equals 3.0,
// so the loop never asks for the first constant.
TEST_F(LiteralPoolTest, EntriesStayInPlaceWhileOthersAreAdded) {
    const FloatConstantEntry& first = InternFloatConstant(FloatConstantDouble, 0.0f, 3.0);
    for (int i = 0; i < 1000; ++i) Double(i + 0.5);
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(&InternFloatConstant(FloatConstantDouble, 0.0f, 3.0), &first);
}

// Each literal takes its length plus one: "ab" fills 0 to 2, "abc" 3 to 6, the empty one 7, the
// one with an inner NUL 8 to 11. "a" gets its own place at 12, since only whole literals are
// shared, not prefixes or tails.
TEST_F(LiteralPoolTest, LiteralsAreSharedAndEachEndsWithANul) {
    const struct {
        std::string bytes;
        uint32_t offset;
    } cases[] = {
        {"ab", 0}, {"abc", 3}, {"ab", 0}, {"", 7}, {std::string("a\0b", 3), 8},
        {"a", 12}, {"", 7}, {"\xB0\xA1", 14},  // GBK bytes compare as bytes
    };
    for (const auto& c : cases) EXPECT_EQ(InternStringLiteral(c.bytes), c.offset) << c.bytes;
    EXPECT_EQ(LiteralPools.StringLiteralAreaSize, 17u);
    std::vector<uint8_t> area = StringLiteralAreaBytes();
    const char expected[] = "ab\0abc\0\0a\0b\0a\0\xB0\xA1";  // and the final NUL
    ASSERT_EQ(area.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(area.data(), expected, sizeof expected), 0);
}

TEST_F(LiteralPoolTest, ResetEmptiesBothPools) {
    Double(1.0);
    InternStringLiteral("x");
    ResetCodegenTables();
    EXPECT_TRUE(LiteralPools.FloatConstantList.empty());
    EXPECT_TRUE(LiteralPools.StringLiteralMap.empty());
    EXPECT_EQ(LiteralPools.FloatConstantAreaSize, 0u);
    EXPECT_EQ(LiteralPools.StringLiteralAreaSize, 0u);
    EXPECT_EQ(Float(2.0f), 0u);
    EXPECT_EQ(InternStringLiteral("y"), 0u);
}

TEST_F(EmulatorTest, CodeReadsPooledDoubleAndStringAddress) {
    Float(9.0f);  // the double does not start the area
    InternStringLiteral("first");
    // Something was pooled before each of these, so the code below has to add the offset to the
    // area's address, not just use the area's start.
    const uint32_t d = Double(-6.125);
    const uint32_t s = InternStringLiteral("pooled");
    AppendInstr(list, Instr(MnFLD, {Mem(OpMem64, 0, d, FloatConstantArea)}));
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, s, StringLiteralArea)}));
    // The upper half of the double lies 4 bytes further on, as x86 stores the low word first.
    AppendInstr(list, Instr(MnMOV, {Reg32(RegEDX), Mem(OpMem32, 0, d + 4, FloatConstantArea)}));
    AppendInstr(list, Instr(MnRET, {}));
    Assemble();
    Load({Block(FloatConstantArea, FloatConstantAreaBytes(), false),
          Block(StringLiteralArea, StringLiteralAreaBytes(), false)});
    EmulatorResult r = Run(0);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    ASSERT_TRUE(r.hasFloat);
    EXPECT_EQ(r.floatTop, -6.125);
    const double expected = -6.125;
    uint32_t high;
    std::memcpy(&high, reinterpret_cast<const uint8_t*>(&expected) + 4, 4);
    EXPECT_EQ(r.edx, high);
    EXPECT_EQ(r.eax, runner.AddressOf(StringLiteralArea) + s);
    // Six letters and the NUL: comparing seven bytes also checks the terminator.
    char text[7] = {};
    ASSERT_TRUE(runner.Read(r.eax, text, sizeof text));
    EXPECT_EQ(std::memcmp(text, "pooled", sizeof text), 0);
}

}  // namespace
