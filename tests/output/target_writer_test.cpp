// The target-file writer on small states: the empty unit, the size of the
// zero-filled section, data never written, the global symbols it publishes,
// and the failures of its files.
#include <cstdio>

#include "codegen/assembler.h"
#include "core/temp_file_io.h"
#include "output/compile_settings.h"
#include "output_fixture.h"
#include "parser/declarations/storage.h"

namespace outputtest {
namespace {

class TargetWriterTest : public OutputTest {};

TEST_F(TargetWriterTest, AnEmptyUnitIsTheHeaderAlone) {
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_EQ(file.size(), 68u);
    for (uint32_t word : {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 15}) EXPECT_EQ(WordAt(file, 4 * word), 0u);
}

TEST_F(TargetWriterTest, AnEmptyUnitWithDebugInformationEndsWithTheDebugPart) {
    DebugInfoSwitch = 1;
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GT(file.size(), 68u);
    EXPECT_EQ(WordAt(file, 60), file.size() - 68);
    EXPECT_EQ(file[68], 0xd6);
    EXPECT_EQ(file[68 + 15], 0xb2);
}

TEST_F(TargetWriterTest, GuardBitsTakeWholeBytesAfterTheZeroFilledData) {
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}};
    for (const auto& c : cases) {
        Storage.ZeroFilledDataSize = 100;
        CurrentCompile.StaticGuardCount = c[0];
        std::fclose(TargetFile);
        TargetFile = std::tmpfile();
        std::vector<uint8_t> file = WriteTarget();
        ASSERT_GE(file.size(), 68u);
        EXPECT_EQ(WordAt(file, 8), 100 + c[1]) << c[0] << " guard bits";
    }
}

TEST_F(TargetWriterTest, DataNeverWrittenReadsAsZeroesUpToItsSize) {
    Declare("int first = 0x01020304;\n");
    Storage.WritableDataSize = 12;  // two more words that nothing wrote
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GE(file.size(), 68u + 12);
    std::vector<uint8_t> data(file.begin() + 68, file.begin() + 80);
    EXPECT_EQ(data, (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TargetWriterTest, GlobalSymbolsAreThePlacedNonStaticNonInlineOnes) {
    Declare("namespace n { struct C { static int s; int m; int f(); int g(); }; int v = 1; }\n"
            "int n::C::s = 3;\n"
            "inline int i();\n"
            "static int sf();\n"
            "int plain();\n"
            "int never();\n");
    SymbolRecord& n = Global("n");
    SymbolRecord& c = *FindChildByName(n, "C");
    int32_t address = 0;
    for (SymbolRecord* f : {FindChildByName(c, "f"), FindChildByName(c, "g"), &Global("i"),
                            &Global("sf"), &Global("plain")})
        f->address = address += 16;
    FindChildByName(c, "g")->flags |= FlagInline;  // defined inside its class
    std::vector<const SymbolRecord*> collected;
    CollectScopeSymbols(GlobalSpace, collected);
    std::vector<std::string> names;
    for (const SymbolRecord* r : collected) names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"s", "f", "v", "plain"}));
    // The file lists them the other way round.
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GE(file.size(), 68u);
    EXPECT_EQ(WordAt(file, 48), 4u);
    size_t at = 68 + WordAt(file, 12) + WordAt(file, 24);
    EXPECT_EQ(WordAt(file, at), 1u);                         // plain: code
    EXPECT_EQ(WordAt(file, at + 4), 80u);
    std::string name(file.begin() + static_cast<long>(at + 12),
                     file.begin() + static_cast<long>(at + 12 + WordAt(file, at + 8)));
    EXPECT_EQ(name, ExternalName(Global("plain")));
}

// A file of `path` opened for reading only, so that every write to it fails.
std::FILE* ReadOnlyFile(const std::string& path, size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<uint8_t> zeros(bytes, 0);
    if (f && bytes) std::fwrite(zeros.data(), bytes, 1, f);
    if (f) std::fclose(f);
    return std::fopen(path.c_str(), "rb");
}

TEST_F(TargetWriterTest, AFileThatFailsEndsTheWritingWithItsDiagnostic) {
    const std::string path = ::testing::TempDir() + "vorel_output_readonly.bin";
    const struct {
        std::FILE** file;
        size_t bytes;
        int32_t code;
    } cases[] = {
        {&TargetFile, 0, 194},         // the target file cannot be written
        {&DataTempFile, 0, 191},       // nor the byte past the writable data
        {&ConstDataTempFile, 0, 191},  // nor the one past the read-only data
        {&CodeTempFile, 2, 192},       // the code is shorter than its position
    };
    for (const auto& c : cases) {
        units::Delivery.clear();
        ResetDiagnostics();
        Storage.WritableDataSize = Storage.ReadOnlyDataSize = CurrentCompile.CodePosition = 4;
        ASSERT_EQ(std::fwrite("\x90\x90\x90\xC3", 4, 1, CodeTempFile), 1u);
        std::fclose(*c.file);
        *c.file = ReadOnlyFile(path, c.bytes);
        ASSERT_NE(*c.file, nullptr);
        EXPECT_FALSE(WriteTargetFile({}, {}, {})) << c.code;
        ASSERT_EQ(units::Delivery.size(), 1u) << c.code;
        EXPECT_EQ(units::Delivery[0].code, c.code);
        if (c.code == 194) {
            EXPECT_NE(units::Delivery[0].lines[0].find("unit.krx"), std::string::npos);
        }
        std::fclose(*c.file);
        *c.file = std::tmpfile();
    }
    std::remove(path.c_str());
}

// A full disk: what a temporary file's buffer took before cannot reach the
// file when the writer reads the file back, which is a failed write.
TEST_F(TargetWriterTest, BytesThatCannotReachAFullDiskAreAFailedWrite) {
    static TempFileBuffer buffer;  // as the compile driver's, too large for the stack
    for (std::FILE** file : {&DataTempFile, &ConstDataTempFile, &CodeTempFile}) {
        units::Delivery.clear();
        ResetDiagnostics();
        Storage.WritableDataSize = Storage.ReadOnlyDataSize = CurrentCompile.CodePosition = 4;
        ASSERT_EQ(std::fwrite("\x90\x90\x90\xC3", 4, 1, CodeTempFile), 1u);
        std::fclose(*file);
        *file = std::fopen("/dev/full", "wb+");
        ASSERT_NE(*file, nullptr);
        AdoptTempFile(*file, buffer);
        ASSERT_TRUE(WriteTempFileAt(*file, 0, "\x90\x90\x90\xC3", 4));
        EXPECT_FALSE(WriteTargetFile({}, {}, {}));
        ASSERT_EQ(units::Delivery.size(), 1u);
        EXPECT_EQ(units::Delivery[0].code, 191);
        ReleaseTempFile(*file);
        *file = std::tmpfile();
    }
}

}  // namespace
}  // namespace outputtest
