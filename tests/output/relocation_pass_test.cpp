// The relocation pass over hand-made relocation records and code: areas moved
// into their sections, symbols the unit defines resolved, the others made
// external references, and the 8-bit references that cannot be resolved.
#include <cstring>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "core/virtual_base_table.h"
#include "host/asm_error_text.h"
#include "output_fixture.h"
#include "parser/declarations/storage.h"

namespace outputtest {
namespace {

// Calls ResolveRelocations directly, without the writer, and keeps its two result lists as members
// so that a test can check them after Pass.
class RelocationPassTest : public OutputTest {
protected:
    // `words` as the code so far.
    void PutCode(std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) ASSERT_EQ(std::fwrite(&w, 4, 1, CodeTempFile), 1u);
        // Keeps the code position equal to the length of the code file, 4 bytes for each word
        // written.
        CurrentCompile.CodePosition += 4 * static_cast<uint32_t>(words.size());
    }
    // Reads the file anew on each call, so after Pass it shows the patched field.
    uint32_t CodeWord(uint32_t position) { return WordAt(FileBytes(CodeTempFile), position); }
    uint8_t CodeByte(uint32_t position) { return FileBytes(CodeTempFile).at(position); }
    // An empty code file and no records or reports, for the next case.
    void StartOver() {
        // Closing a tmpfile deletes it, so the next case starts from an empty file. Declared
        // globals and slotImage are left as they are.
        std::fclose(CodeTempFile);
        CodeTempFile = std::tmpfile();
        CurrentCompile.CodePosition = 0;
        RelocationRecords.clear();
        externals.clear();
        references.clear();
        units::Delivery.clear();
        ResetDiagnostics();
    }
    bool Pass() { return ResolveRelocations(slotImage, externals, references); }
    static void Record(uint32_t position, uint32_t target, uint32_t kind, uint32_t addend = 0,
                       uint32_t location = RelocInCodeArea) {
        // The last value, 7, is the line number that a report about this record must show.
        RelocationRecords.push_back({position, location, target, kind, addend, 1, 7});
    }
    static std::string HostText(int32_t number) {
        // The wording comes from the same function that SetUp installs as AsmErrorTextCallback, so
        // the tests hold no copy of the message.
        char text[1024];
        HostAsmErrorText(2, number, 0, 0, text);
        return text;
    }

    std::vector<SymbolRecord*> externals;
    std::vector<ExternalReference> references;
};

// Section 4 holds the slot image (8 bytes), the virtual-base table (4), the floating constants
// (8), the read-only data (20) and then area 5. An area moves by the size of the blocks before it:
// area 5 starts at 12 + 8 + 20 = 40, so a field holding 6 becomes 46.
TEST_F(RelocationPassTest, AreaReferencesMoveIntoTheirSections) {
    // V = 2 slot words, B = 1 virtual-base entry, F = 8, R = 20, Z = 100.
    slotImage = {0, 0};
    VirtualBaseTable = {0};
    LiteralPools.FloatConstantAreaSize = 8;
    Storage.ReadOnlyDataSize = 20;
    Storage.ZeroFilledDataSize = 100;
    // Areas 1 to 3 already start their sections and move by 0. Areas 8 and 10 lie behind the 100
    // zero-filled bytes of section 3.
    const struct {
        uint32_t area, distance, section;
    } cases[] = {
        {1, 0, 1},  {2, 0, 2},  {3, 0, 3},    {4, 12 + 8, 4}, {5, 12 + 8 + 20, 4},
        {6, 12, 4}, {7, 0, 4},  {8, 100, 3},  {9, 8, 4},      {10, 100, 3},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // A field that starts at 6 rather than 0 shows that the distance is added to the old value
        // and does not replace it.
        PutCode({6});
        Record(4 * static_cast<uint32_t>(i), cases[i].area, RelocAbsolute);
    }
    ASSERT_TRUE(Pass());
    // No record is dropped: an area reference still depends on where its section is loaded, so
    // only its target changes, from area to section number.
    ASSERT_EQ(RelocationRecords.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(CodeWord(4 * static_cast<uint32_t>(i)), 6 + cases[i].distance) << "area " << cases[i].area;
        EXPECT_EQ(RelocationRecords[i].target, cases[i].section) << "area " << cases[i].area;
    }
    EXPECT_TRUE(externals.empty());
}

TEST_F(RelocationPassTest, ReferencesToOneUndefinedFunctionShareOneExternalSymbol) {
    Declare("int f();\n");
    SymbolRecord& f = Global("f");
    slotImage = {0};
    PutCode({0xFFFFFFFCu, 8});
    Record(0, SymbolWord(f), RelocRelative32);
    Record(4, SymbolWord(f), RelocAbsolute);
    // This record has position 0 like the first one; only the location tells the slot image from
    // the code.
    Record(0, SymbolWord(f), RelocAbsolute, 0, RelocInVtableSlotImage);
    ASSERT_TRUE(Pass());
    ASSERT_EQ(externals.size(), 1u);
    EXPECT_EQ(externals[0], &f);
    // The field now holds the external's number, counted from 1, with a bit added for the relative
    // reference. Its old contents live on only in the reference entry.
    EXPECT_EQ(CodeWord(0), 1u | ExternalRelativeBit);
    EXPECT_EQ(CodeWord(4), 1u);
    EXPECT_EQ(slotImage[0], 1u);
    EXPECT_TRUE(RelocationRecords.empty());
    // Made from the last record back, each with the field's earlier value.
    ASSERT_EQ(references.size(), 3u);
    EXPECT_EQ(references[0].location, RelocInVtableSlotImage);
    EXPECT_EQ(references[1].position, 4u);
    EXPECT_EQ(references[1].value, 8u);
    EXPECT_EQ(references[2].position, 0u);
    EXPECT_EQ(references[2].value, 0xFFFFFFFCu);
}

TEST_F(RelocationPassTest, DefinedSymbolsAreResolvedAndAbsoluteOnesStay) {
    Declare("int g();\nint w = 1;\nconst int r[2] = { 1, 2 };\n");
    SymbolRecord& g = Global("g");
    // Setting the address is enough for the pass to treat g as defined, though no body is
    // assembled.
    g.address = 0x40;
    slotImage = {0};
    // The slot word and these 4 bytes lie before the read-only data in section 4, which explains
    // the 4 + 4 added to r's address below.
    LiteralPools.FloatConstantAreaSize = 4;
    PutCode({0, 0x100, 0, 0, 2});
    Record(0, SymbolWord(g), RelocRelative32);     // a call: displacement to g
    Record(4, SymbolWord(g), RelocAbsolute);       // g's address
    Record(8, SymbolWord(Global("w")), RelocAbsolute);
    Record(12, SymbolWord(Global("r")), RelocAbsolute);
    Record(0, SymbolWord(g), RelocAbsolute, 0, RelocInVtableSlotImage);
    ASSERT_TRUE(Pass());
    // The displacement counts from the end of the 4-byte field: 0x40 - 0 - 4 = 0x3C.
    EXPECT_EQ(CodeWord(0), 0x40u - 0 - 4);
    EXPECT_EQ(CodeWord(4), 0x140u);
    EXPECT_EQ(CodeWord(8), static_cast<uint32_t>(Global("w").address));
    // A section-4 symbol's address counts from the start of section 4.
    EXPECT_EQ(CodeWord(12), 4u + 4u + static_cast<uint32_t>(Global("r").address));
    EXPECT_EQ(slotImage[0], 0x40u);
    // Five records went in. The call stays within the code, so its displacement holds wherever the
    // section is loaded and its record is dropped; the other four keep their order.
    ASSERT_EQ(RelocationRecords.size(), 4u);
    const uint32_t sections[] = {1, 2, 4, 1};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(RelocationRecords[i].target, sections[i]);
    EXPECT_EQ(RelocationRecords[3].location, RelocInVtableSlotImage);
}

TEST_F(RelocationPassTest, EightBitReferencesResolveInRangeOnly) {
    Declare("int g();\n");
    SymbolRecord& g = Global("g");
    // The field at 0x90; v = target - 0x90 - 1 must lie in -128..127.
    const struct {
        int32_t target;
        bool ok;
    } cases[] = {{0x91 + 127, true}, {0x91 - 128, true}, {0x91 + 128, false}, {0x91 - 129, false}};
    for (const auto& c : cases) {
        StartOver();
        // 64 words make 256 bytes, so the field at 0x90 lies well inside the code.
        for (int i = 0; i < 64; ++i) PutCode({0});
        g.address = c.target;
        Record(0x90, SymbolWord(g), RelocRelative8);
        EXPECT_EQ(Pass(), c.ok) << c.target;
        if (c.ok) {
            // The farthest target forward is stored as 0x7F and the farthest back as 0x80; one
            // byte further either way no longer fits.
            EXPECT_EQ(CodeByte(0x90), static_cast<uint8_t>(c.target - 0x91)) << c.target;
            EXPECT_TRUE(RelocationRecords.empty());
            EXPECT_TRUE(units::Delivery.empty());
        } else {
            ASSERT_EQ(units::Delivery.size(), 1u) << c.target;
            EXPECT_EQ(units::Delivery[0].code, 199);
            EXPECT_NE(units::Delivery[0].lines[0].find(HostText(HostAsmErrorNotEncodable)),
                      std::string::npos);
            EXPECT_EQ(units::Delivery[0].lineNumbers[0], 7);
        }
    }
}

// The report has the same number as a distance out of range but another text, and f must not be
// left behind in the list of externals.
TEST_F(RelocationPassTest, AnEightBitReferenceToAnUndefinedSymbolEndsThePass) {
    Declare("int f();\n");
    PutCode({0});
    Record(0, SymbolWord(Global("f")), RelocRelative8);
    EXPECT_FALSE(Pass());
    ASSERT_EQ(units::Delivery.size(), 1u);
    EXPECT_EQ(units::Delivery[0].code, 199);
    EXPECT_NE(units::Delivery[0].lines[0].find(HostText(HostAsmErrorShortExternal)),
              std::string::npos);
    EXPECT_TRUE(externals.empty());
}

TEST_F(RelocationPassTest, AFieldBeyondTheCodeIsAReadFailure) {
    PutCode({0});
    // The field would cover bytes 2 to 5 of a 4-byte code file, so the pass cannot read it whole.
    Record(2, 4, RelocAbsolute);
    EXPECT_FALSE(Pass());
    ASSERT_EQ(units::Delivery.size(), 1u);
    EXPECT_EQ(units::Delivery[0].code, 192);
}

}  // namespace
}  // namespace outputtest
