/*
 * Drives the output stage step by step on the compiler's global state. Source text declares the
 * globals, hand-built instruction lists are assembled as their bodies, the relocation pass patches
 * code and slot image, and the writer's bytes are read back to be placed and called in the
 * emulator. The steps share the temporary files, the relocation records and the code position, so
 * a test goes Declare, Define, WriteTarget, Load, Run in that order.
 */
#include "output_fixture.h"

#include "codegen/assembler.h"
#include "codegen/instr_list.h"
#include "core/internal_names.h"
#include "host/asm_error_text.h"
#include "host/instruction_encoder.h"
#include "output/compile_settings.h"

namespace outputtest {

void OutputTest::SetUp() {
    units::UnitTest::SetUp();
    ResetCodegenTables();
    HostInstructionEncoder = HostEncodeInstruction;
    AsmErrorTextCallback = HostAsmErrorText;
    DataTempFile = std::tmpfile();
    ConstDataTempFile = std::tmpfile();
    CodeTempFile = std::tmpfile();
    TargetFile = std::tmpfile();
    TargetFileName = "unit.krx";
    ASSERT_TRUE(DataTempFile && ConstDataTempFile && CodeTempFile && TargetFile);
}

void OutputTest::TearDown() {
    for (std::FILE** f : {&DataTempFile, &ConstDataTempFile, &CodeTempFile, &TargetFile}) {
        // A pointer is null here when tmpfile failed in SetUp, since gtest still runs TearDown
        // after a fatal failure there.
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
    HostInstructionEncoder = nullptr;
    AsmErrorTextCallback = nullptr;
    DebugInfoSwitch = 0;
    TargetFileName.clear();
    ResetCodegenTables();
    units::UnitTest::TearDown();
}

void OutputTest::Declare(const std::string& text) {
    EXPECT_EQ(ParseUnit(text), ParseParsed);
    for (const units::Delivered& d : units::Delivery)
        ADD_FAILURE() << d.code << " at " << d.lineNumbers[0] << ":" << d.columns[0];
}

SymbolRecord& OutputTest::Global(const char* name) {
    SymbolRecord* r = FindChildByName(GlobalSpace, name);
    EXPECT_NE(r, nullptr) << name;
    // EXPECT_NE does not leave the function, so a missing name still needs a valid reference to
    // return. The blank record is shared by later misses.
    static SymbolRecord none;
    return r ? *r : none;
}

void OutputTest::Define(SymbolRecord& function, const std::vector<AsmInstruction>& code) {
    // The address is taken before assembling and the length after it, as the distance the code
    // position moved: a body from 0x10 to 0x16 gives secondWord 6.
    function.address = static_cast<int32_t>(CurrentCompile.CodePosition);
    function.state = 1;
    InstrList list;
    for (const AsmInstruction& r : code) AppendInstr(list, r);
    EXPECT_TRUE(AssembleInstructionList(list)) << function.name;
    ClearInstrList(list);
    function.secondWord = CurrentCompile.CodePosition - static_cast<uint32_t>(function.address);
}

std::vector<uint8_t> OutputTest::WriteTarget(PassOutput& pass) {
    // The pass patches this copy, and the fixture's own image stays as built. The code file and
    // RelocationRecords are changed in place, so writing again needs a fresh compile.
    pass.slotImage = slotImage;
    if (!ResolveRelocations(pass.slotImage, pass.externals, pass.references)) return {};
    if (!WriteTargetFile(pass.externals, pass.references, pass.slotImage)) return {};
    return FileBytes(TargetFile);
}

void OutputTest::Load(const std::vector<uint8_t>& file) {
    TargetImage image;
    ASSERT_TRUE(ReadTargetImage(file, image, loadError)) << loadError;
    ASSERT_TRUE(LoadTargetImage(runner, image, runtime.Bindings(), placed, loadError)) << loadError;
    ASSERT_TRUE(runtime.MapHeap(runner));
}

EmulatorResult OutputTest::Run(const char* function, std::vector<uint32_t> arguments) {
    EmulatorCall call;
    // Entries are found by external name among what Load placed, so Load must come first.
    EXPECT_TRUE(placed.EntryOf(ExternalName(Global(function)), call.entry)) << function;
    call.arguments = std::move(arguments);
    return runner.Call(call);
}

std::string OutputTest::ExternalName(const SymbolRecord& r) {
    std::string name;
    MakeSymbolExternalName(r, name);
    return name;
}

uint32_t SymbolWord(const SymbolRecord& r) {
    // The word is built from the record's own address, cut to 32 bits, so it names that very
    // object and not a copy of it.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&r)) + SymbolTargetBias;
}

AsmOperand CallTarget(SymbolRecord& function) {
    return Relocated(OpCodeTarget, 0, SymbolWord(function));
}

AsmOperand Relocated(uint32_t kind, uint32_t value, uint32_t target) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.extra = target;
    return op;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    // Least significant byte first: 05 01 00 00 gives 0x105. at() throws when the word runs past
    // the end.
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    return value;
}

std::vector<uint8_t> FileBytes(std::FILE* file) {
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::fseek(file, 0, SEEK_SET);
    // For an empty file fread would return 0 and fail the check, so the read is skipped.
    if (size > 0) {
        EXPECT_EQ(std::fread(bytes.data(), bytes.size(), 1, file), 1u);
    }
    return bytes;
}

}  // namespace outputtest
