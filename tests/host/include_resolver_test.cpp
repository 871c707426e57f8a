// The stand-in host's include resolver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/include_resolver.h"

namespace {

const std::string Fixtures = std::string(VOREL_FIXTURE_DIR) + "/include";

class IncludeResolverTest : public ::testing::Test {
protected:
    // The directory list is global state that outlives the fixture, so TearDown empties it to keep
    // one test's directories out of the next.
    void SetUp() override { HostIncludeDirectories = {Fixtures + "/sys"}; }
    void TearDown() override { HostIncludeDirectories.clear(); }

    // The resolved path, or "" when the resolver answered false.
    std::string Resolve(const char* name, int32_t kind) {
        char buffer[512];
        // With no zero byte in the buffer beforehand, the returned text ends correctly only if the
        // resolver writes the terminator itself.
        std::memset(buffer, 'x', sizeof buffer);
        std::string including = Fixtures + "/src/main.cpp";
        if (!HostSaidTrue(HostResolveInclude(including.c_str(), name, buffer, kind))) return "";
        return buffer;
    }
};

TEST_F(IncludeResolverTest, QuotedNamesLookBesideTheIncludingFileFirst) {
    EXPECT_EQ(Resolve("local.h", 1), Fixtures + "/src/local.h");
    EXPECT_EQ(Resolve("only.h", 1), Fixtures + "/sys/only.h");
}

TEST_F(IncludeResolverTest, AngleNamesLookOnlyInTheIncludeDirectories) {
    EXPECT_EQ(Resolve("local.h", 2), Fixtures + "/sys/local.h");
    EXPECT_EQ(Resolve("missing.h", 2), "");
    EXPECT_EQ(Resolve("src", 1), "");  // a directory is no file
}

TEST_F(IncludeResolverTest, APathThatWouldNotFitIsRefusedNotTruncated) {
    std::string deep = Fixtures + "/sys";
    while (deep.size() < 600) deep += "/.";
    // Each "/." still names the same directory, so only the length, at least 600 characters
    // against a 512-byte buffer, gives a reason to refuse a header that the first test finds.
    HostIncludeDirectories = {deep};
    EXPECT_EQ(Resolve("only.h", 2), "");
}

}  // namespace
