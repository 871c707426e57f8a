// A test fixture that compiles a program with debug information, runs it on
// the emulator to a marked line and questions it through the exported
// debugger interface, as the tool's debug command does.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "host/debug_session.h"
#include "host/host_compile.h"

namespace debugtest {

// The line holding the marker, counted from 1.
inline uint32_t LineOf(const std::string& text, const std::string& marker) {
    size_t at = text.find(marker);
    uint32_t line = 1;
    for (size_t i = 0; i < at && at != std::string::npos; ++i) line += text[i] == '\n';
    return line;
}

class DebugSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vorel-debug-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + directory).c_str()); }

    // Compiles `text` with debug information and stops at the marker's line.
    void StopAt(const std::string& text, const std::string& marker) {
        std::string source = directory + "/unit.cpp", target = directory + "/unit.krx";
        std::ofstream(source, std::ios::binary) << text;
        HostCompileOptions options;
        options.debugInfo = true;
        ASSERT_EQ(CompileWithHost(source, target, options), 0);
        std::string error;
        session.reset(new DebugSession);
        ASSERT_TRUE(session->StopAtLine(target, LineOf(text, marker), ProgramRunOptions(), error))
            << error;
    }
    // The value of an object answer read from the machine as an int.
    int32_t Word(const DebugAnswer& a) {
        int32_t word = 0;
        EXPECT_TRUE(session->Machine().Read(a.value, &word, 4));
        return word;
    }

    std::string directory;
    std::unique_ptr<DebugSession> session;
};

}  // namespace debugtest
