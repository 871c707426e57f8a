// A unit with data in every section, literals, floating constants, a slot
// image, calls to a function defined later and to host functions: written as
// a target file, its layout checked word by word, then loaded and run.
#include <cstring>
#include <map>

#include "output/compile_settings.h"
#include "parser/declarations/storage.h"
#include "sample_unit.h"

namespace outputtest {
namespace {

class TargetFileTest : public SampleUnitTest {};

// The other tests take these section numbers as given when they work out offsets and relocation
// targets.
TEST_F(TargetFileTest, TheDeclaredDataLiesInTheExpectedSections) {
    EXPECT_EQ(Global("counter").sectionWord.word, 2u);
    EXPECT_EQ(Global("zeroed").sectionWord.word, 3u);
    EXPECT_EQ(Global("table").sectionWord.word, 4u);
}

// The tables after the blocks, read back as the file holds them.
struct Tables {
    std::vector<std::pair<uint32_t, uint32_t>> relocations;  // image position, section
    std::vector<std::pair<std::string, uint32_t>> externals;  // name, kind
    std::vector<std::pair<uint32_t, uint32_t>> references;   // image position, addend
    struct Global {
        uint32_t section, address;
        std::string name;
    };
    std::vector<Global> globals;
};

// A name is a 4-byte length followed by its characters, with no NUL. `at` moves past both: "_puts"
// takes 4 + 5 = 9 bytes.
std::string NameAt(const std::vector<uint8_t>& file, size_t& at) {
    uint32_t length = WordAt(file, at);
    std::string name(file.begin() + static_cast<long>(at + 4),
                     file.begin() + static_cast<long>(at + 4 + length));
    at += 4 + length;
    return name;
}

Tables ReadTables(const std::vector<uint8_t>& file) {
    Tables t;
    // The tables start behind the 68-byte header and the three blocks whose sizes stand in header
    // words 3, 6 and 7: data, section 4 and code.
    size_t at = 68 + WordAt(file, 12) + WordAt(file, 24) + WordAt(file, 28);
    for (uint32_t i = 0; i < WordAt(file, 32); ++i, at += 8)
        t.relocations.push_back({WordAt(file, at), WordAt(file, at + 4)});
    for (uint32_t i = 0; i < WordAt(file, 36); ++i) {
        std::string name = NameAt(file, at);
        t.externals.push_back({name, WordAt(file, at)});
        at += 4;
    }
    for (uint32_t i = 0; i < WordAt(file, 44); ++i, at += 8)
        t.references.push_back({WordAt(file, at), WordAt(file, at + 4)});
    for (uint32_t i = 0; i < WordAt(file, 48); ++i) {
        // Both words are read before NameAt moves `at` on to the next entry.
        uint32_t section = WordAt(file, at), address = WordAt(file, at + 4);
        at += 8;
        t.globals.push_back({section, address, NameAt(file, at)});
    }
    // The tables must end exactly where the file does, so a wrong count or entry size shows up
    // here.
    EXPECT_EQ(at, file.size());
    return t;
}

// The inverse of WordAt, least significant byte first: 0x1234 becomes 34 12 00 00.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

TEST_F(TargetFileTest, HeaderWordsCountWhatFollows) {
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GE(file.size(), 68u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("KRX\x01", 4));
    // slot image 1 word, virtual-base table 2, floats 8 + 4, table 12, "hello" "hi" 9.
    const uint32_t readOnly = 4 * 3 + 12 + 12 + 9;
    // The code position and the number of records are read after WriteTarget, because the pass
    // removes records. Word 2 includes one byte for the guard bits. Word 10 is the size of the
    // external table in bytes: each entry has a length and a kind, 8 bytes, plus its name, so
    // _puts and _strlen make 8 + 5 + 8 + 7 = 28.
    const struct {
        uint32_t word, value;
    } expected[] = {
        {1, 4},
        {2, Storage.ZeroFilledDataSize + 1},
        {3, 4},
        {4, 0},
        {5, 0},
        {6, readOnly},
        {7, CurrentCompile.CodePosition},
        {8, static_cast<uint32_t>(RelocationRecords.size())},
        {9, 2},
        {10, 8 + 5 + 8 + 7},
        {11, 2},
        {14, 0xFFFFFFFFu},
        {15, 0},
        {16, 0},
    };
    for (const auto& e : expected) EXPECT_EQ(WordAt(file, 4 * e.word), e.value) << "word " << e.word;
    EXPECT_EQ(Storage.ZeroFilledDataSize, 4u);
}

TEST_F(TargetFileTest, BlocksHoldTheDataTheCodeAndTheLiteralsInOrder) {
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GE(file.size(), 68u);
    // The data block holds only counter. Section 4 and the code follow with no padding between
    // them, so the code may start at an odd offset.
    std::vector<uint8_t> expected = Words({40});
    const double one = 1.0;
    const float twoAndAHalf = 2.5f;
    // The slot was built as 0; the pass has put the address of later into it.
    std::vector<uint8_t> image = Words({static_cast<uint32_t>(Global("later").address),
                                        static_cast<uint32_t>(-8), 0x1234});
    image.insert(image.end(), reinterpret_cast<const uint8_t*>(&one),
                 reinterpret_cast<const uint8_t*>(&one) + 8);
    image.insert(image.end(), reinterpret_cast<const uint8_t*>(&twoAndAHalf),
                 reinterpret_cast<const uint8_t*>(&twoAndAHalf) + 4);
    std::vector<uint8_t> table = Words({5, 6, 7});
    image.insert(image.end(), table.begin(), table.end());
    const char literals[] = "hello\0hi";  // each with its NUL
    // sizeof counts the NUL inside the string and the one the compiler adds: 5 + 1 + 2 + 1 = 9
    // bytes.
    image.insert(image.end(), literals, literals + sizeof literals);
    expected.insert(expected.end(), image.begin(), image.end());
    // Read after WriteTarget, so these bytes already contain the fields patched by the pass.
    std::vector<uint8_t> code = FileBytes(CodeTempFile);
    expected.insert(expected.end(), code.begin(), code.end());
    // Checked before the iterators below are formed, which must not run past the end of the file.
    ASSERT_GE(file.size(), 68 + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 68, file.begin() + 68 + static_cast<long>(expected.size())),
              expected);
}

TEST_F(TargetFileTest, TablesNameSectionsExternalsAndGlobals) {
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GE(file.size(), 68u);
    Tables t = ReadTables(file);
    // Image positions count from the end of the header: 4 bytes of data and the 45 of section 4
    // put the code at 49. The slot image opens section 4, hence position 4 below.
    const uint32_t codeStart = 4 + WordAt(file, 24);
    // The slot word (its record made last) is relocated against the code.
    EXPECT_EQ(t.relocations.back(), std::make_pair(4u, 1u));
    for (const auto& r : t.relocations) {
        EXPECT_GE(r.second, 1u);
        EXPECT_LE(r.second, 4u);
    }
    // Met from the last record back: puts (sayHello) before strlen.
    std::vector<std::pair<std::string, uint32_t>> externals = {{"_puts", 1}, {"_strlen", 1}};
    EXPECT_EQ(t.externals, externals);
    ASSERT_EQ(t.references.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GE(t.references[i].first, codeStart);
        // The field in the code holds the external's number with the top bit set, because both are
        // relative calls: 0x80000001 for puts and 0x80000002 for strlen.
        EXPECT_EQ(WordAt(file, 68 + t.references[i].first), (i + 1) | 0x80000000u);
        EXPECT_EQ(t.references[i].second, 0u);
    }
    std::map<std::string, std::pair<uint32_t, uint32_t>> globals;
    for (const Tables::Global& g : t.globals) globals[g.name] = {g.section, g.address};
    // Three variables and twelve functions; the two host functions are listed as externals
    // instead.
    EXPECT_EQ(t.globals.size(), 15u);
    // The slot (4), the virtual-base table (8) and the floating constants (12) come before the
    // read-only data, so table's address moves up by 24.
    const uint32_t readOnlyData = 4 * 3 + 12;
    EXPECT_EQ(globals[ExternalName(Global("table"))],
              std::make_pair(4u, readOnlyData + static_cast<uint32_t>(Global("table").address)));
    EXPECT_EQ(globals[ExternalName(Global("counter"))], std::make_pair(2u, 0u));
    EXPECT_EQ(globals[ExternalName(Global("zeroed"))], std::make_pair(3u, 0u));
    EXPECT_EQ(globals[ExternalName(Global("later"))],
              std::make_pair(1u, static_cast<uint32_t>(Global("later").address)));
    // Reverse declaration order: the last declared function comes first.
    EXPECT_EQ(t.globals.front().name, ExternalName(Global("writeZeroed")));
    EXPECT_EQ(t.globals.back().name, ExternalName(Global("counter")));
}

TEST_F(TargetFileTest, LoadedCodeReachesItsDataLiteralsAndHostFunctions) {
    Load(WriteTarget());
    // Built after Load because the readGuard entry needs the placed section base: it expects an
    // address, the first byte behind the zero-filled data. callLater doubles 21 through a direct
    // call, and stringLength gets its 5 from the host's strlen.
    const struct {
        const char* function;
        std::vector<uint32_t> arguments;
        uint32_t eax;
    } cases[] = {
        {"readCounter", {}, 40},
        {"readTable", {}, 7},
        {"readTableArea", {}, 6},
        {"readFloat", {}, 0x40200000u},  // the bits of 2.5f
        {"callLater", {21}, 42},
        {"readSlot", {}, 10},
        {"stringLength", {}, 5},
        {"readVirtualBase", {}, 0x1234},
        {"writeZeroed", {99}, 99},
        {"readGuard", {}, placed.sectionBase[3] + Storage.ZeroFilledDataSize},
    };
    for (const auto& c : cases) {
        EmulatorResult r = Run(c.function, c.arguments);
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned) << c.function << " " << runner.HostFailure();
        EXPECT_EQ(r.eax, c.eax) << c.function;
    }
    uint32_t zeroed = 0;
    // Reads the variable at the address listed for it, so the store made by writeZeroed is checked
    // apart from the value the function returned.
    ASSERT_TRUE(runner.ReadWord(placed.globals[ExternalName(Global("zeroed"))], zeroed));
    EXPECT_EQ(zeroed, 99u);
}

TEST_F(TargetFileTest, AnExternalBoundToAHostFunctionRunsIt) {
    Load(WriteTarget());
    EmulatorResult r = Run("sayHello");
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned) << runner.HostFailure();
    // puts adds the newline itself; the literal is only "hi".
    EXPECT_EQ(runtime.Output(), "hi\n");
    EXPECT_EQ(placed.bound.count("_puts"), 1u);
}

TEST_F(TargetFileTest, TwoCompilesOfOneUnitWriteByteIdenticalFiles) {
    for (uint8_t debug : {0, 1}) {
        std::vector<uint8_t> files[2];
        for (std::vector<uint8_t>& file : files) {
            // Symbol words come from host addresses, which can differ from one compile to the
            // next, so equal files show that none of them reaches the output.
            CompileAgain(debug);
            file = WriteTarget();
            // Without this, two failed writes would give two empty files that compare equal.
            ASSERT_FALSE(file.empty());
        }
        EXPECT_EQ(files[0], files[1]) << "debug " << int(debug);
    }
}

TEST_F(TargetFileTest, ACompileAfterAFailedOneWritesWhatAFirstCompileWrites) {
    CompileAgain(1);
    std::vector<uint8_t> first = WriteTarget();
    ASSERT_FALSE(first.empty());
    // A pass that stops at an 8-bit reference to an undefined function.
    CompileAgain(1);
    // The pass works from the last record back, so a bad record at the front stops it only after
    // the others have been handled, leaving the tables and the code file half changed.
    RelocationRecords.insert(RelocationRecords.begin(),
                             {0, RelocInCodeArea, SymbolWord(Global("puts")), RelocRelative8, 0, 1, 1});
    EXPECT_TRUE(WriteTarget().empty());
    // A writer whose target file cannot be written.
    CompileAgain(1);
    std::fclose(TargetFile);
    // A stream opened for reading rejects every write. It takes the place of TargetFile, so the
    // next TearDown closes it.
    TargetFile = std::fopen("/dev/null", "rb");
    ASSERT_NE(TargetFile, nullptr);
    EXPECT_TRUE(WriteTarget().empty());
    CompileAgain(1);
    // Nothing left over from either failure may show in the bytes.
    EXPECT_EQ(WriteTarget(), first);
}

}  // namespace
}  // namespace outputtest
