/*
 * Turns instruction lists into machine code and runs it on the emulator. Assemble may be called
 * several times, each adding to the code so far; Load then copies the code with its relocations
 * into a program, and Run calls into it at a byte position. Code assembled after a Load needs
 * another Load before it can run.
 */
#include "emulator_fixture.h"

#include "codegen/assembler.h"

namespace asmtest {

namespace {

EmulatorFieldKind FieldKindOf(uint32_t kind) {
    switch (kind) {
        case RelocRelative32: return EmulatorFieldKind::Relative32;
        case RelocRelative8: return EmulatorFieldKind::Relative8;
        // Every kind other than the two relative ones is treated as a 32-bit absolute field.
        default: return EmulatorFieldKind::Absolute32;
    }
}

}  // namespace

void EmulatorTest::Assemble() {
    ASSERT_TRUE(AssembleInstructionList(list));
    // The list is emptied so that the next Assemble does not encode the same instructions again.
    ClearInstrList(list);
}

void EmulatorTest::Load(std::vector<EmulatorBlock> blocks, std::vector<EmulatorSymbol> symbols,
                        std::vector<EmulatorHostFunction> hostFunctions) {
    EmulatorProgram program;
    program.code = CodeBytes();
    program.blocks = std::move(blocks);
    program.symbols = std::move(symbols);
    program.hostFunctions = std::move(hostFunctions);
    for (const RelocationRecord& r : RelocationRecords) {
        // Positions are used as offsets into the code bytes, so a record for any other area fails
        // the test.
        ASSERT_EQ(r.location, RelocInCodeArea);
        // An 8-bit field to a symbol keeps its addend in the record.
        if (r.kind == RelocRelative8) program.code.at(r.position) = static_cast<uint8_t>(r.addend);
        program.relocations.push_back({r.position, r.target, FieldKindOf(r.kind)});
    }
    ASSERT_TRUE(runner.Load(program));
}

EmulatorResult EmulatorTest::Run(uint32_t entry, std::vector<uint32_t> arguments) {
    EmulatorCall call;
    call.entry = entry;
    call.arguments = std::move(arguments);
    return runner.Call(call);
}

EmulatorBlock Block(uint32_t target, std::vector<uint8_t> bytes, bool writable, uint32_t size) {
    return EmulatorBlock{target, std::move(bytes), size, writable};
}

std::vector<uint8_t> BytesOf(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

}  // namespace asmtest
