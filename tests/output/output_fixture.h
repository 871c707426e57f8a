// A compile's output stage on its own: globals declared from source text,
// functions assembled from hand-built instruction lists through the real
// encoder, then the relocation pass and the target-file writer into a
// temporary target file, which the host loader can place in the emulator.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "codegen/assembler_fixture.h"
#include "declarations/unit_fixture.h"
#include "host/emulator_runner.h"
#include "host/host_runtime.h"
#include "host/target_image.h"
#include "host/target_loader.h"
#include "output/relocation_pass.h"
#include "output/target_file.h"

namespace outputtest {

using asmtest::Imm;
using asmtest::Instr;
using asmtest::Mem;
using asmtest::Reg32;

// What the relocation pass hands the writer.
struct PassOutput {
    std::vector<uint32_t> slotImage;
    std::vector<SymbolRecord*> externals;
    std::vector<ExternalReference> references;
};

class OutputTest : public units::UnitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Declares `text` at namespace scope; fails the test on any diagnostic.
    void Declare(const std::string& text);
    // The namespace-level record of that name; fails the test when missing.
    SymbolRecord& Global(const char* name);
    // Places `function` at the code position and assembles `code` as its body.
    void Define(SymbolRecord& function, const std::vector<AsmInstruction>& code);
    // The relocation pass and the writer; the target file's bytes (empty when
    // either reported an error).
    std::vector<uint8_t> WriteTarget(PassOutput& pass);
    std::vector<uint8_t> WriteTarget() {
        PassOutput pass;
        return WriteTarget(pass);
    }
    // Reads and loads a target file with the runtime's functions; fails the
    // test when it is refused.
    void Load(const std::vector<uint8_t>& file);
    EmulatorResult Run(const char* function, std::vector<uint32_t> arguments = {});
    // The external name of a record, as the target file spells it.
    static std::string ExternalName(const SymbolRecord& r);

    std::vector<uint32_t> slotImage;  // handed to the pass
    EmulatorRunner runner;
    HostRuntime runtime;
    PlacedTarget placed;
    std::string loadError;
};

// A code-target operand naming a symbol.
AsmOperand CallTarget(SymbolRecord& function);
// An operand of `kind` whose relocation target is `target` (an area or a symbol word).
AsmOperand Relocated(uint32_t kind, uint32_t value, uint32_t target);
uint32_t SymbolWord(const SymbolRecord& r);
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset);
// The bytes of a file from its start.
std::vector<uint8_t> FileBytes(std::FILE* file);

}  // namespace outputtest
