// The host's path helpers as they work on Linux: only '/' separates. (The
// Windows rules, with '\' and GBK trail bytes, are exercised by the Windows
// tests through vorel.exe.)
#include <gtest/gtest.h>

#include <string>

#include "host/host_paths.h"

namespace {

struct SplitCase {
    const char* path;
    const char* directory;
    const char* name;
};

TEST(HostPathsTest, APathSplitsAtItsLastSlash) {
    const SplitCase cases[] = {
        {"/a/b/c.cpp", "/a/b/", "c.cpp"}, {"c.cpp", "", "c.cpp"},   {"/c.cpp", "/", "c.cpp"},
        {"a/b/", "a/b/", ""},             {"a\\b.cpp", "", "a\\b.cpp"},
        {"/\xe5\x8f\x98/x", "/\xe5\x8f\x98/", "x"},  // UTF-8 bytes hide no separator
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(PathDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(PathFileName(c.path), c.name) << c.path;
    }
}

TEST(HostPathsTest, JoiningAddsASlashOnlyWhereNoneEnds) {
    EXPECT_EQ(JoinPath("/tmp", "x.tmp"), "/tmp/x.tmp");
    EXPECT_EQ(JoinPath("/tmp/", "x.tmp"), "/tmp/x.tmp");
    EXPECT_EQ(JoinPath("", "x.tmp"), "x.tmp");
}

TEST(HostPathsTest, OnlyAPathFromTheRootIsAbsolute) {
    EXPECT_TRUE(IsAbsolutePath("/usr/x.h"));
    EXPECT_FALSE(IsAbsolutePath("x.h"));
    EXPECT_FALSE(IsAbsolutePath("C:\\x.h"));
    EXPECT_FALSE(IsAbsolutePath(""));
}

}  // namespace
