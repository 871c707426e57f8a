// A code temporary file and the host's encoder for tests whose function
// bodies are reached and assembled, as in a compile.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "codegen/assembler.h"
#include "core/compile_state.h"
#include "host/asm_error_text.h"
#include "host/instruction_encoder.h"

class TestCodeOutput {
public:
    // Starts an empty code file at position 0 with the assembler's tables empty.
    void Open() {
        ResetCodegenTables();
        CurrentCompile.CodePosition = 0;
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        CodeTempFile = file_;
        HostInstructionEncoder = HostEncodeInstruction;
        AsmErrorTextCallback = HostAsmErrorText;
    }
    // Closes the file (leaving a code file another fixture set in place alone).
    void Close() {
        if (CodeTempFile == file_) CodeTempFile = nullptr;
        if (file_) std::fclose(file_);
        file_ = nullptr;
        HostInstructionEncoder = nullptr;
        AsmErrorTextCallback = nullptr;
        CurrentCompile.CodePosition = 0;
        ResetCodegenTables();
    }
    // The bytes written so far.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        if (!file_) return bytes;
        std::fflush(file_);
        std::fseek(file_, 0, SEEK_END);
        long end = std::ftell(file_);
        bytes.resize(end > 0 ? static_cast<size_t>(end) : 0);
        std::fseek(file_, 0, SEEK_SET);
        if (!bytes.empty() && std::fread(bytes.data(), bytes.size(), 1, file_) != 1) bytes.clear();
        std::fseek(file_, 0, SEEK_END);
        return bytes;
    }

private:
    std::FILE* file_ = nullptr;
};
