// The host loader refuses damaged target files with a message, never by
// reading out of bounds: every header word, every table count, length and
// offset corrupted in turn, every truncation and every flipped byte.
#include <algorithm>

#include "sample_unit.h"

namespace outputtest {
namespace {

// Byte offsets of the parts of a well-formed file.
struct Layout {
    // Each member is a file offset from byte 0, in the order the parts lie. Writable data has no
    // member because it begins right after the 68-byte header.
    size_t readOnly, code, relocations, externals, references, globals, debug;
};

// Adds up the sizes in the header, so it holds only for an undamaged file of at least 68 bytes.
// With 12 bytes of writable data and 8 of read-only data, code starts at 68 + 12 + 8 = 88.
Layout LayoutOf(const std::vector<uint8_t>& file) {
    Layout l;
    l.readOnly = 68 + WordAt(file, 12);
    l.code = l.readOnly + WordAt(file, 24);
    l.relocations = l.code + WordAt(file, 28);
    // Words 8 and 11 count entries of eight bytes each, while word 10 is already a size in bytes,
    // since names make the external entries vary in length.
    l.externals = l.relocations + 8 * WordAt(file, 32);
    l.references = l.externals + WordAt(file, 40);
    l.globals = l.references + 8 * WordAt(file, 44);
    l.debug = l.globals + WordAt(file, 52);
    return l;
}

// Stores the low byte first, so 0x01020304 becomes 04 03 02 01. The checked at() throws if a test
// aims past the end of the file.
void PutWord(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) file.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

class TargetLoaderTest : public SampleUnitTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp and WriteTarget, so that both run with the switch on.
        DebugInfoSwitch = 1;  // every part of the file present
        SampleUnitTest::SetUp();
        good = WriteTarget();
        // LayoutOf reads header words, so a file without a full header must stop the setup here.
        ASSERT_GT(good.size(), 68u);
        layout = LayoutOf(good);
    }

    // Reads and loads `file`; the message when it is refused, "" when loaded.
    std::string Refusal(const std::vector<uint8_t>& file) {
        TargetImage image;
        std::string error;
        // An empty message is replaced, because "" stands for a file that loaded.
        if (!ReadTargetImage(file, image, error)) return error.empty() ? "(no message)" : error;
        // A new runner for each call keeps one load from meeting memory placed by an earlier one.
        EmulatorRunner fresh;
        PlacedTarget where;
        if (!LoadTargetImage(fresh, image, runtime.Bindings(), where, error))
            return error.empty() ? "(no message)" : error;
        return "";
    }

    // The tests damage copies of this and leave it as written, so the offsets in layout stay valid
    // for it.
    std::vector<uint8_t> good;
    Layout layout;
};

TEST_F(TargetLoaderTest, TheWellFormedFileLoads) {
    EXPECT_EQ(Refusal(good), "");
    // The corruption tests overwrite the first entry of these tables. With an empty table they
    // would hit the part that follows instead.
    ASSERT_GT(WordAt(good, 32), 0u);
    ASSERT_GT(WordAt(good, 36), 0u);
    ASSERT_GT(WordAt(good, 44), 0u);
    ASSERT_GT(WordAt(good, 48), 0u);
    ASSERT_GT(WordAt(good, 60), 0u);
}

TEST_F(TargetLoaderTest, EveryHeaderWordCorruptedIsRefused) {
    const struct {
        uint32_t word;
        // Wide enough to hold both a negative step and a replacement, of which the low 32 bits are
        // used: 0x120000000 writes 0x20000000, and eight times that is 0 in 32 bits.
        int64_t change;  // added to the word; a value above 2^32 replaces it
        const char* says;
    } cases[] = {
        {0, 1, "magic"},
        {1, 1, "header word 1"},
        {2, 0x1FFFFFFF0, "memory"},   // a zero-filled section larger than memory
        {3, 1, "add up"},
        {3, -1, "add up"},
        {4, 1, "header word 4"},
        {5, 4, "header word 5"},
        {6, 4, "add up"},
        {7, -1, "add up"},
        {8, 1, "add up"},
        {8, 0x120000000, "add up"},   // eight times the count passes 2^32
        {9, 1, "runs past"},
        {9, -1, "longer than its entries"},
        {10, 1, "add up"},
        {11, 1, "add up"},
        {12, 1, "runs past"},
        {12, -1, "longer than its entries"},
        {13, -1, "add up"},
        {14, 1, "header word 14"},
        {15, 1, "add up"},
        {16, 1, "header word 16"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = good;
        // A change of -1 casts to 0xFFFFFFFF, and the unsigned sum wraps to one less than the old
        // value.
        uint32_t value = c.change > 0xFFFFFFFFll ? static_cast<uint32_t>(c.change)
                                                 : WordAt(file, 4 * c.word) + static_cast<uint32_t>(c.change);
        PutWord(file, 4 * c.word, value);
        std::string refusal = Refusal(file);
        // A file that loads gives "", which contains none of the expected texts, so it fails here
        // too.
        EXPECT_NE(refusal.find(c.says), std::string::npos)
            << "word " << c.word << " changed by " << c.change << ": \"" << refusal << "\"";
    }
}

TEST_F(TargetLoaderTest, EveryTableEntryCorruptedIsRefused) {
    const uint32_t codeImage = WordAt(good, 12) + WordAt(good, 24);  // code's first image position
    // Image positions count from the start of writable data, without the header. A four-byte field
    // at imageEnd - 3 ends one byte past the image, and one at codeImage - 2 lies half in
    // read-only data and half in code.
    const uint32_t imageEnd = codeImage + WordAt(good, 28);
    // A reference entry starts with the image position of the field it concerns. Adding 68 turns
    // that into a file offset, where the field itself holds the symbol number.
    const size_t firstReferenceField = 68 + WordAt(good, layout.references);
    const struct {
        const char* what;
        // File offset of the word to overwrite. An external entry is a name length, the name and
        // then its kind, so the kind lies at 4 plus the length.
        size_t at;
        uint32_t value;
        const char* says;
    } cases[] = {
        {"relocation section 0", layout.relocations + 4, 0, "names section"},
        {"relocation section 5", layout.relocations + 4, 5, "names section"},
        {"relocation past the image", layout.relocations, imageEnd - 3, "outside the sections"},
        {"relocation across a section end", layout.relocations, codeImage - 2, "outside the sections"},
        {"relocation far away", layout.relocations, 0xFFFFFFFEu, "outside the sections"},
        {"external name length", layout.externals, 0x7FFFFFFFu, "runs past"},
        {"external kind", layout.externals + 4 + WordAt(good, layout.externals), 3, "kind"},
        {"reference past the image", layout.references, imageEnd, "outside the sections"},
        {"reference names symbol 0", firstReferenceField, 0x80000000u, "names external symbol 0"},
        {"reference names symbol 3", firstReferenceField, 3, "names external symbol 3"},
        {"global section 5", layout.globals, 5, "outside section"},
        {"global address past its section", layout.globals + 4, 0x00100000u, "outside section"},
        {"global name length", layout.globals + 8, 0xFFFFFFFFu, "runs past"},
        {"debug signature", layout.debug, 0, "signature"},
        {"debug format", layout.debug + 16, 2, "format"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = good;
        PutWord(file, c.at, c.value);
        std::string refusal = Refusal(file);
        EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": \"" << refusal << "\"";
    }
}

TEST_F(TargetLoaderTest, EveryTruncationIsRefused) {
    // Starts at 0, so the empty file and every partly cut header are covered as well.
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<uint8_t> file(good.begin(), good.begin() + static_cast<long>(size));
        EXPECT_NE(Refusal(file), "") << size << " bytes";
    }
    // One byte too many is refused as well, since the sizes in the header must account for the
    // whole file.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_NE(Refusal(longer).find("add up"), std::string::npos);
}

TEST_F(TargetLoaderTest, FlippingAnyByteNeverCrashesTheLoader) {
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> file = good;
        file[at] ^= 0xFF;
        Refusal(file);  // refused or loaded; either way within bounds
    }
}

TEST_F(TargetLoaderTest, AnExternalTheHostLacksIsRefusedByName) {
    TargetImage image;
    std::string error;
    // Reading succeeds without any bindings; the missing function only shows when the image is
    // loaded.
    ASSERT_TRUE(ReadTargetImage(good, image, error)) << error;
    std::vector<HostBinding> bindings = runtime.Bindings();
    // The runtime must offer _puts, as erase needs an element that exists.
    bindings.erase(std::find_if(bindings.begin(), bindings.end(),
                                [](const HostBinding& b) { return b.name == "_puts"; }));
    EmulatorRunner fresh;
    PlacedTarget where;
    EXPECT_FALSE(LoadTargetImage(fresh, image, bindings, where, error));
    EXPECT_EQ(error, "unresolved external function _puts");
}

TEST_F(TargetLoaderTest, AFileOnDiskLoadsAndRuns) {
    const std::string path = ::testing::TempDir() + "vorel_loader_test.krx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(good.data(), good.size(), 1, f), 1u);
    // Closing flushes the buffered bytes, which the loader needs when it opens the path itself.
    std::fclose(f);
    std::string error;
    // Loads into the fixture's own runner and placed, which the steps below go on to use.
    ASSERT_TRUE(LoadTargetFile(runner, path, runtime.Bindings(), placed, error)) << error;
    ASSERT_TRUE(runtime.MapHeap(runner));
    EmulatorResult r = Run("callLater", {4});
    EXPECT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, 8u);
    EXPECT_NE(placed.debugPartAddress, 0u);
    uint8_t signature = 0;
    // Reads the debug part back from the runner's memory, which shows that its bytes were placed
    // there and not just its address recorded.
    ASSERT_TRUE(runner.Read(placed.debugPartAddress, &signature, 1));
    EXPECT_EQ(signature, 0xd6);
    std::remove(path.c_str());
    // The same call now fails at opening, because the file has just been removed.
    EXPECT_FALSE(LoadTargetFile(runner, path, runtime.Bindings(), placed, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace outputtest
