// Shared set-up for the declaration-reader tests: source text lexed into tokens
// once, then fed to the readers by replay; results printed as C++ text.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "code_output.h"
#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "core/internal_names.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"
#include "core/symbol_tree_builders.h"
#include "host/number_value.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"

// The tokens of `text`, lexed through a temporary source file named after the
// running test and its process (tests run in parallel processes, and other
// builds may run the same test at the same time).
inline std::vector<Token> LexText(const std::string& text) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "_" + test->name() : "";
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests: "Suite/Test/0"
    // The process number keeps runs of the same test in other builds apart.
    std::string path = ::testing::TempDir() + "vorel_decl_" + name + "_" +
                       std::to_string(getpid()) + ".cpp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::vector<Token> tokens;
    if (!f) return tokens;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (OpenMainSourceFile(path.c_str()))
        while (NextParserToken(tokens)) {
        }
    ResetPreprocessor();
    std::remove(path.c_str());
    return tokens;
}

// A type printed as the declaration of `name` (empty: the type alone). The
// type string leaves the first array open, so leading bounds are written here.
inline std::string Declaration(const TypeDesc& type, const std::string& name) {
    TypeDesc rest = type;
    std::string declarator = name;
    while (!rest.modifiers.empty() && rest.modifiers.front().kind == ModArray) {
        int32_t n = rest.modifiers.front().argument.number;
        declarator += n == UnknownArrayBound ? "[]" : "[" + std::to_string(n) + "]";
        rest.modifiers.erase(rest.modifiers.begin());
    }
    std::string typeString, out;
    TypeToExternalName(typeString, rest, true);
    return PrintTypeName(out, typeString.c_str(), declarator.c_str());
}

class DeclarationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCoreTables();
        ResetDiagnostics();
        // Array bounds and bit-field widths are constant expressions: their
        // number literals go through the host's number callback.
        NumberValueCallback = HostNumberValue;
        // Function bodies that are reached are assembled: give them a code
        // file and the host's encoder, as a compile does.
        codeOutput.Open();
    }
    void TearDown() override {
        StopFeeding();
        ResetCoreTables();
        NumberValueCallback = nullptr;
        codeOutput.Close();
    }

    // Replays the tokens of `text` as the parsers' input.
    void Feed(const std::string& text) {
        StopFeeding();
        tokens_ = LexText(text);
        saved_ = BeginTokenReplay(tokens_);
        feeding_ = true;
        consumed.clear();
        error = ErrorRecord();
    }
    void StopFeeding() {
        if (feeding_) EndTokenReplay(saved_);
        feeding_ = false;
    }
    // The text of the next token the stream delivers, or "<end>".
    static std::string NextText() {
        std::vector<Token> scratch;
        Token* t = NextParserToken(scratch);
        return t ? t->text : "<end>";
    }
    static std::vector<std::string> Texts(const std::vector<Token>& tokens) {
        std::vector<std::string> texts;
        for (const Token& t : tokens) texts.push_back(t.text);
        return texts;
    }

    std::vector<Token> consumed;
    ErrorRecord error;
    TestCodeOutput codeOutput;

private:
    std::vector<Token> tokens_;
    SavedTokenReplay saved_;
    bool feeding_ = false;
};
