// Assembles instruction lists through the real encoder and runs the code on the
// emulator, with data blocks named by relocation targets.
#pragma once
#include <vector>

#include "assembler_fixture.h"
#include "host/emulator_runner.h"

namespace asmtest {

class EmulatorTest : public AssemblerTest {
protected:
    // Assembles `list` (appending to the code so far); fails the test when it does not.
    void Assemble();
    // Places the assembled code with `blocks`, `symbols` and host functions,
    // converting the assembler's relocation records; fails the test when it cannot.
    void Load(std::vector<EmulatorBlock> blocks = {}, std::vector<EmulatorSymbol> symbols = {},
              std::vector<EmulatorHostFunction> hostFunctions = {});
    EmulatorResult Run(uint32_t entry, std::vector<uint32_t> arguments = {});
    EmulatorRunner runner;
};

// A block of `bytes` named by `target`.
EmulatorBlock Block(uint32_t target, std::vector<uint8_t> bytes, bool writable, uint32_t size = 0);
std::vector<uint8_t> BytesOf(const void* data, size_t size);

}  // namespace asmtest
