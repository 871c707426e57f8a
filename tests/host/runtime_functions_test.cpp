// The host's runtime functions called directly on emulator memory: printf's
// conversions, the string and memory functions, and their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/emulator_runner.h"
#include "host/runtime_memory.h"
#include "host/runtime_printf.h"

namespace {

constexpr uint32_t Memory = 0x00100000;  // texts from here
// The stack lies in the same 0x10000-byte region as the texts, which therefore have 0x8000 bytes
// before they would run into it.
constexpr uint32_t Stack = 0x00108000;   // the call's return address, then its arguments

class RuntimeFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runner.Begin());
        ASSERT_TRUE(runner.MapRegion(Memory, 0x10000, true, false, {}));
        next = Memory;
    }
    // Places a NUL-terminated text and returns its address.
    uint32_t Text(const std::string& text) {
        uint32_t at = next;
        EXPECT_TRUE(runner.Write(at, text.c_str(), static_cast<uint32_t>(text.size() + 1)));
        // Adding 16 and rounding down to a multiple of 8 moves past the terminator and keeps
        // addresses aligned: a text of 5 characters takes 6 bytes and advances next by 16.
        next += static_cast<uint32_t>(text.size() + 16) & ~7u;
        return at;
    }
    // A call whose stack holds a return address and `arguments`.
    HostCall Call(const std::vector<uint32_t>& arguments) {
        // The first word stands in for the return address, so Argument(0) is the word after it.
        // Each Call writes to the same stack address, so a HostCall has to be used before the next
        // one is made, or it would see the newer arguments.
        std::vector<uint32_t> words = {0xDEAD};
        words.insert(words.end(), arguments.begin(), arguments.end());
        EXPECT_TRUE(runner.Write(Stack, words.data(), static_cast<uint32_t>(4 * words.size())));
        return HostCall{runner, Stack, false, std::string(), false, 0};
    }
    // Stops at the terminator or at the first byte that cannot be read, so text running off mapped
    // memory ends without an error.
    std::string Read(uint32_t at) {
        std::string s;
        char c;
        while (runner.Read(at++, &c, 1) && c) s += c;
        return s;
    }
    // A double fills two argument slots, in the order its words have in memory.
    static std::vector<uint32_t> DoubleWords(double d) {
        uint32_t w[2];
        std::memcpy(w, &d, 8);
        return {w[0], w[1]};
    }

    EmulatorRunner runner;
    uint32_t next = Memory;
};

// Some expectations follow from how arguments are narrowed or reinterpreted. %hd keeps the low 16
// bits of 0x12345678, 0x5678, which is 22136. A width of -3 from * means left-justified in 3
// columns, a precision of -1 counts as none given, and precision 0 prints the value 0 as nothing.
// %lld joins two slots, low word first, so 0xFFFFFFFE and 0xFFFFFFFF make -2.
TEST_F(RuntimeFunctionsTest, PrintfConvertsWithFlagsWidthPrecisionAndLength) {
    const struct {
        const char* format;
        std::vector<uint32_t> arguments;  // a string argument is given as 0 and placed below
        const char* expected;
    } cases[] = {
        {"plain", {}, "plain"},
        {"%d|%i|%u", {static_cast<uint32_t>(-5), 7, 0xFFFFFFFFu}, "-5|7|4294967295"},
        {"%5d|%-5d|%05d|%+d|% d", {42, 42, 42, 42, 42}, "   42|42   |00042|+42| 42"},
        {"%x|%X|%#x|%o|%#o", {255, 255, 255, 8, 8}, "ff|FF|0xff|10|010"},
        {"%*d|%-*d|%.*d", {4, 1, 3, 2, 3, 5}, "   1|2  |005"},
        {"%*d|%.*d|%.d", {static_cast<uint32_t>(-3), 1, static_cast<uint32_t>(-1), 0, 0}, "1  |0|"},
        {"%hd|%hhu|%hx", {0x12345678, 0x1FF, 0xABCDEF}, "22136|255|cdef"},
        {"%ld|%lu", {static_cast<uint32_t>(-1), 3}, "-1|3"},
        {"%lld|%llx", {0xFFFFFFFEu, 0xFFFFFFFFu, 0x89ABCDEFu, 0x01234567u}, "-2|123456789abcdef"},
        {"%c%c%%", {'o', 'k'}, "ok%"},
        {"%p", {0x1234}, "0x00001234"},
    };
    for (const auto& c : cases) {
        HostCall call = Call([&] {
            std::vector<uint32_t> a = {Text(c.format)};
            a.insert(a.end(), c.arguments.begin(), c.arguments.end());
            return a;
        }());
        std::string out;
        // The format is argument 0, so the conversions take their values from argument 1 on.
        EXPECT_TRUE(FormatProgramText(call, call.Argument(0), 1, out)) << c.format << call.failure;
        EXPECT_EQ(out, c.expected) << c.format;
    }
}

TEST_F(RuntimeFunctionsTest, PrintfReadsDoublesAndStrings) {
    std::vector<uint32_t> arguments = {Text("%.2f|%e|%g|%s|%.3s|%-6s|%s")};
    // Three doubles occupy arguments 1 to 6, which puts the string pointers at 7 to 10. The last
    // of them is null and must print as (null) instead of failing.
    for (double d : {3.14159, 1500.0, 0.5})
        for (uint32_t w : DoubleWords(d)) arguments.push_back(w);
    uint32_t word = Text("word");
    arguments.insert(arguments.end(), {word, word, word, 0});
    HostCall call = Call(arguments);
    std::string out;
    ASSERT_TRUE(FormatProgramText(call, call.Argument(0), 1, out)) << call.failure;
    EXPECT_EQ(out, "3.14|1.500000e+03|0.5|word|wor|word  |(null)");
}

TEST_F(RuntimeFunctionsTest, PrintfRefusesWhatItCannotFormat) {
    const char* const refused[] = {"%n", "%q", "%", "%lllld", "%99999999d", "%s"};
    for (const char* format : refused) {
        // The second argument lies outside the mapped region and matters to %s alone; the other
        // formats have to be refused for their own text.
        HostCall call = Call({Text(format), 0x00EEEEEE});  // %s: a pointer to no memory
        std::string out;
        EXPECT_FALSE(FormatProgramText(call, call.Argument(0), 1, out)) << format;
        EXPECT_TRUE(call.failed) << format;
        EXPECT_NE(call.failure.find("printf"), std::string::npos) << format;
    }
}

TEST_F(RuntimeFunctionsTest, StringFunctionsCompareCopyAndAppend) {
    const struct {
        uint32_t (*function)(HostCall&);
        const char* a;
        const char* b;
        uint32_t count;
        uint32_t expected;
    } comparisons[] = {
        {HostStrcmp, "abc", "abc", 0, 0},          {HostStrcmp, "abc", "abd", 0, 0xFFFFFFFFu},
        {HostStrcmp, "abd", "abc", 0, 1},          {HostStrcmp, "ab", "abc", 0, 0xFFFFFFFFu},
        {HostStrcmp, "\xC8", "a", 0, 1},           // bytes compare unsigned
        {HostStrncmp, "abcX", "abcY", 3, 0},       {HostStrncmp, "abcX", "abcY", 4, 0xFFFFFFFFu},
        {HostStrncmp, "a", "b", 0, 0},             {HostMemcmp, "ab\0x", "ab\0y", 4, 0xFFFFFFFFu},
        {HostMemcmp, "ab\0x", "ab\0y", 3, 0},
    };
    for (const auto& c : comparisons) {
        // The memcmp texts contain a NUL, so strlen would cut them to 2 characters. The fixed
        // length of 4 keeps the byte after it, where the two blocks differ: a count of 4 sees the
        // difference and a count of 3 doesn't.
        uint32_t a = Text(std::string(c.a, c.function == HostMemcmp ? 4 : std::strlen(c.a)));
        uint32_t b = Text(std::string(c.b, c.function == HostMemcmp ? 4 : std::strlen(c.b)));
        HostCall call = Call({a, b, c.count});
        EXPECT_EQ(c.function(call), c.expected) << c.a << " " << c.b << " " << c.count;
        EXPECT_FALSE(call.failed);
    }
    // The filling of 'z' makes a missing terminator visible, since Read would run on into it.
    // Copying "head" and appending "+tail" must leave 4 + 5 = 9 characters.
    uint32_t buffer = Text(std::string(32, 'z'));
    HostCall copy = Call({buffer, Text("head")});
    EXPECT_EQ(HostStrcpy(copy), buffer);
    HostCall append = Call({buffer, Text("+tail")});
    EXPECT_EQ(HostStrcat(append), buffer);
    EXPECT_EQ(Read(buffer), "head+tail");
    HostCall length = Call({buffer});
    EXPECT_EQ(HostStrlen(length), 9u);
}

// The cases either point outside the mapped region or start inside it with a count of 0xFFFFFFFF
// that runs past its end. Return values are ignored, because a refusal is reported through the
// call's failed flag and its message.
TEST_F(RuntimeFunctionsTest, MemoryFunctionsRefuseMemoryTheProgramLacks) {
    const uint32_t nowhere = 0x00EE0000;
    const struct {
        uint32_t (*function)(HostCall&);
        std::vector<uint32_t> arguments;
    } cases[] = {
        {HostStrlen, {nowhere}},
        {HostStrcpy, {nowhere, Memory}},
        {HostStrcmp, {Memory, nowhere}},
        {HostMemset, {nowhere, 0, 4}},
        {HostMemset, {Memory, 0, 0xFFFFFFFFu}},
        {HostMemmove, {Memory, nowhere, 4}},
        {HostMemcmp, {Memory, nowhere, 1}},
        {HostStrncpy, {nowhere, Memory, 4}},
        {HostStrncpy, {Memory, Memory, 0xFFFFFFFFu}},
        {HostStrncat, {Memory, nowhere, 3}},
        {HostStrchr, {nowhere, 'a'}},
        {HostStrrchr, {nowhere, 'a'}},
        {HostStrstr, {Memory, nowhere}},
        {HostAtoi, {nowhere}},
        {HostSprintf, {nowhere, Memory}},
        {HostSnprintf, {nowhere, 4, Memory}},
    };
    // Puts an empty string at Memory, the first address handed out, so arguments naming Memory are
    // readable and the refusal has to come from the other pointer or the count.
    Text("");
    for (const auto& c : cases) {
        HostCall call = Call(c.arguments);
        c.function(call);
        EXPECT_TRUE(call.failed) << call.failure;
        EXPECT_FALSE(call.failure.empty());
    }
}

// Each direction defeats one naive byte order. Moving "abcde" up by one with an ascending copy
// would smear the first letter into "aaaaaa", and moving it back down with a descending copy would
// give "eeeeee".
TEST_F(RuntimeFunctionsTest, MemmoveCopiesOverlappingBlocksWhole) {
    uint32_t text = Text("abcdef");
    HostCall forward = Call({text + 1, text, 5});
    EXPECT_EQ(HostMemmove(forward), text + 1);
    EXPECT_EQ(Read(text), "aabcde");
    HostCall backward = Call({text, text + 1, 5});
    HostMemmove(backward);
    EXPECT_EQ(Read(text), "abcdee");
}

}  // namespace
