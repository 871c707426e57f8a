// Shared set-up for the preprocessor tests: source files written on the fly,
// diagnostics captured through the host callback, tokens read as a parser would.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "host/number_value.h"
#include "core/compile_state.h"
#include "preprocessor/macros.h"
#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"

struct CapturedDiagnostic {
    int32_t code;
    std::string file;  // empty when the line has no location
    int32_t line;
    int32_t column;
};

inline std::vector<CapturedDiagnostic>& Captured() {
    static std::vector<CapturedDiagnostic> list;
    return list;
}

inline int32_t VOREL_CDECL CaptureDiagnostic(int32_t code, const char*, const char* const* files,
                                             const int32_t* lines, const int32_t* columns) {
    Captured().push_back({code, files[0] ? files[0] : "", lines[0], columns[0]});
    return 0;
}

class PreprocessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Captured().clear();
        ResetDiagnostics();
        MacroTable.clear();
        DiagnosticCallback = CaptureDiagnostic;
        NumberValueCallback = HostNumberValue;  // #if lines hold number literals
    }
    void TearDown() override {
        ResetPreprocessor();
        MacroTable.clear();
        DiagnosticCallback = nullptr;
        NumberValueCallback = nullptr;
        for (const std::string& path : written_) std::remove(path.c_str());
    }

    // Writes `bytes` to a fresh file and returns its path.
    std::string WriteSource(const std::string& bytes) {
        std::string path = ::testing::TempDir() + "vorel_pre_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(written_.size()) + ".cpp";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        written_.push_back(path);
        return path;
    }

    // Opens `bytes` as the main source file.
    void Open(const std::string& bytes) { ASSERT_TRUE(OpenMainSourceFile(WriteSource(bytes).c_str())); }

    // Reads tokens as a parser does until the stream yields none.
    static std::vector<Token> ReadAll() {
        std::vector<Token> tokens;
        while (NextParserToken(tokens)) {
        }
        return tokens;
    }

    static std::vector<std::string> Texts(const std::vector<Token>& tokens) {
        std::vector<std::string> texts;
        for (const Token& t : tokens) texts.push_back(t.text);
        return texts;
    }

    // The text of the next token, or "<end>" when none comes.
    static std::string NextText() {
        Token t;
        return ReadTokenInto(t) ? t.text : std::string("<end>");
    }

private:
    std::vector<std::string> written_;
};
