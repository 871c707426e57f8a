// The stand-in host's number callback.
#include <gtest/gtest.h>

#include <cstring>

#include "host/number_value.h"

namespace {

TEST(HostNumberValueTest, IntegersOfEachNotation) {
    struct Case {
        const char* text;
        int32_t kind;
        uint32_t value;
    } cases[] = {
        {"0", 1, 0},           {"123d", 2, 123},        {"1Fh", 1, 0x1F},
        {"ffh", 4, 0xFF},      {"17o", 3, 15},          {"4294967295d", 1, 0xFFFFFFFFu},
        {"FFFFFFFFh", 2, 0xFFFFFFFFu}, {"00012d", 1, 12},
    };
    for (const Case& c : cases) {
        unsigned char value[8];
        std::memset(value, 0xCC, sizeof value);
        ASSERT_TRUE(HostSaidTrue(HostNumberValue(c.text, value, c.kind))) << c.text;
        uint32_t word;
        std::memcpy(&word, value, 4);
        EXPECT_EQ(word, c.value) << c.text;
    }
}

TEST(HostNumberValueTest, FloatingKinds) {
    unsigned char value[8];
    ASSERT_TRUE(HostSaidTrue(HostNumberValue("1.5", value, 5)));
    float f;
    std::memcpy(&f, value, 4);
    EXPECT_EQ(f, 1.5f);
    ASSERT_TRUE(HostSaidTrue(HostNumberValue("2e3", value, 6)));
    double d;
    std::memcpy(&d, value, 8);
    EXPECT_EQ(d, 2000.0);
    ASSERT_TRUE(HostSaidTrue(HostNumberValue(".25e-1", value, 6)));
    std::memcpy(&d, value, 8);
    EXPECT_DOUBLE_EQ(d, 0.025);
}

// A float is rounded once from the decimal text, not through a double first.
TEST(HostNumberValueTest, FloatsRoundStraightFromTheText) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        // Just above the midpoint of 1 and the next float; a double would land on it.
        {"1.00000005960464482554", 0x1.000002p+0f},
        // Above FLT_MAX but closer to it than to the overflow point.
        {"3.40282356e38", 0x1.fffffep+127f},
    };
    for (const auto& c : cases) {
        unsigned char value[8];
        ASSERT_TRUE(HostSaidTrue(HostNumberValue(c.text, value, 5))) << c.text;
        float f;
        std::memcpy(&f, value, 4);
        EXPECT_EQ(f, c.value) << c.text;
    }
}

TEST(HostNumberValueTest, TextItCannotReadIsRefused) {
    const struct {
        const char* text;
        int32_t kind;
    } cases[] = {
        {"", 1},        {"12", 1},       {"19o", 1},   {"1Gh", 1},     {"h", 1},
        {"100000000h", 1}, {"4294967296d", 2}, {"1.5x", 6}, {"1e999", 6}, {"1e39", 5},
        {"abc", 6},     {"1.5", 7},      {"123d", 0},
    };
    for (const auto& c : cases) {
        unsigned char value[8] = {0};
        EXPECT_FALSE(HostSaidTrue(HostNumberValue(c.text, value, c.kind))) << c.text;
    }
}

}  // namespace
