// A damaged or foreign precompiled header fails the load with a diagnostic and
// leaves the compile state exactly as it was before the #include.
#include "output/relocation_pass.h"
#include "pch_fixture.h"

namespace pch {
namespace {

const char* const Header =
    "#define TWICE(x) ((x) + (x))\n"
    "namespace n { enum E { A, B = 4 }; }\n"
    "struct Base { virtual int f(); int b; };\n"
    "struct Mid : virtual Base { int m; };\n"
    "struct Last : Mid { int f(); friend class Other; friend int g(int, char); };\n"
    "template <class T> struct Box { T value; T get() { return value; } };\n"
    "template <class T, int N> struct Array { T items[N]; };\n"
    "Box<int> box;\n"
    "inline int add(int a, int b = 3) { return a + b; }\n"
    "int table[3] = {1, 2, 3};\n"
    "const char* text = \"text\";\n"
    "double ratio = 2.5;\n"
    "float half = 0.5f;\n"
    "int sum = add(1);\n";

class PchDamage : public PchTest {
protected:
    void SetUp() override {
        PchTest::SetUp();
        pch_ = FileBytes(CreatePch(Header));
        ASSERT_GT(pch_.size(), 100u);
        damaged_ = Path("damaged.pch");
    }

    // What the unit holds when the #include is met: a macro of its own, its
    // file name (set aside by the hand-off), and, to show that nothing is
    // touched, a record, a literal and a data byte that no real unit has yet.
    void MakeStateBeforeTheInclude() {
        ResetAll();
        Preprocessor.fileNames = {"main.cpp"};
        MacroTable["EARLY"].file = 1;
        AppendChildRecord(GlobalSpace, SymVariable, "existing");
        RebuildChildNameMap(GlobalSpace, false);
        InternStringLiteral("early");
        std::fputc(7, DataTempFile);
        WritableDataSize = 1;
    }

    struct Snapshot {
        std::vector<std::string> state;
        long code, data, constData;
        bool operator==(const Snapshot& o) const {
            return state == o.state && code == o.code && data == o.data && constData == o.constData;
        }
    };
    static long SizeOf(std::FILE* f) {
        std::fflush(f);
        std::fseek(f, 0, SEEK_END);
        return std::ftell(f);
    }
    static Snapshot Take() {
        return {DumpState(), SizeOf(CodeTempFile), SizeOf(DataTempFile), SizeOf(ConstDataTempFile)};
    }

    // Loads `bytes`; on failure checks the code and that nothing changed.
    // Returns the code (0 for a load that succeeded).
    uint32_t LoadFrom(const std::vector<uint8_t>& bytes, const Snapshot& before) {
        WriteBytes(damaged_, bytes);
        ErrorRecord error;
        std::vector<std::string> names;
        if (LoadPch(damaged_, error, names)) {
            MakeStateBeforeTheInclude();
            return 0;
        }
        EXPECT_TRUE(error.code == 265 || error.code == 266 || error.code == 267) << error.code;
        EXPECT_EQ(error.file, -1);
        EXPECT_TRUE(names.empty());
        Snapshot after = Take();
        EXPECT_TRUE(after == before)
            << ::testing::PrintToString(Differences(after.state, before.state));
        return error.code;
    }

    std::vector<uint8_t> pch_;
    std::string damaged_;
};

TEST_F(PchDamage, TheUndamagedFileLoadsOverTheStateBeforeTheInclude) {
    MakeStateBeforeTheInclude();
    ErrorRecord error;
    std::vector<std::string> names;
    WriteBytes(damaged_, pch_);
    ASSERT_TRUE(LoadPch(damaged_, error, names));
    EXPECT_EQ(names, (std::vector<std::string>{Path("header.h")}));
    // The unit's own macro now names its file after the loaded one.
    EXPECT_EQ(MacroTable["EARLY"].file, 2);
    EXPECT_EQ(MacroTable["TWICE"].file, 1);
}

TEST_F(PchDamage, EveryCutFailsAsAShortRead) {
    MakeStateBeforeTheInclude();
    Snapshot before = Take();
    for (size_t size = 0; size < pch_.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> cut(pch_.begin(), pch_.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_EQ(LoadFrom(cut, before), 265u);
    }
}

TEST_F(PchDamage, EveryByteChangedInTurnLoadsOrFailsCleanly) {
    MakeStateBeforeTheInclude();
    Snapshot before = Take();
    int failed = 0;
    for (size_t at = 0; at < pch_.size(); ++at) {
        for (uint8_t change : {0xFF, 0x01, 0x80}) {
            SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(change));
            std::vector<uint8_t> damaged = pch_;
            damaged[at] ^= change;
            if (LoadFrom(damaged, before) != 0) ++failed;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(failed, static_cast<int>(pch_.size()));
}

TEST_F(PchDamage, TheHeadIsCheckedBeforeAnythingElse) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        uint32_t code;
    };
    const Case cases[] = {
        {"magic", 0, 0x00, 266},
        {"magic, last byte", 7, 0x00, 266},
        {"version 2", 8, 2, 267},
        {"version 0", 8, 0, 267},
        {"debug switch of another kind", 12, 2, 266},
        {"made with debug information", 12, 1, 267},
    };
    MakeStateBeforeTheInclude();
    Snapshot before = Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = pch_;
        damaged[c.at] = c.value;
        EXPECT_EQ(LoadFrom(damaged, before), c.code);
    }
    std::vector<uint8_t> trailing = pch_;
    trailing.push_back(0);
    EXPECT_EQ(LoadFrom(trailing, before), 266u);
}

// Whether a variable below `r` has a section word past the last section.
bool HasSectionPastTheLast(const SymbolRecord& r) {
    if (r.kind == SymVariable && r.sectionWord.word > SectionReadOnlyImage) return true;
    for (const SymbolRecord& c : r.children)
        if (HasSectionPastTheLast(c)) return true;
    return false;
}

// A placed variable's uses are relocated against its section word: a word
// past the last section (here any 2, 3 or 4 of the file with bit 31 set) must
// fail the load, not restore a variable that names no section.
TEST_F(PchDamage, AVariableSectionPastTheLastSectionFailsTheLoad) {
    MakeStateBeforeTheInclude();
    Snapshot before = Take();
    int sectionWords = 0;
    for (size_t at = 0; at + 4 <= pch_.size(); ++at) {
        uint32_t word = 0;
        std::memcpy(&word, &pch_[at], 4);
        if (word < SectionWritableData || word > SectionReadOnlyImage) continue;
        SCOPED_TRACE(at);
        std::vector<uint8_t> damaged = pch_;
        uint32_t bad = word | 0x80000000u;
        std::memcpy(&damaged[at], &bad, 4);
        WriteBytes(damaged_, damaged);
        ErrorRecord error;
        std::vector<std::string> names;
        if (LoadPch(damaged_, error, names)) {
            EXPECT_FALSE(HasSectionPastTheLast(GlobalSpace));
            MakeStateBeforeTheInclude();
        } else {
            ++sectionWords;
            EXPECT_TRUE(Take() == before);
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(sectionWords, 0);
}

TEST_F(PchDamage, ATemporaryFileThatCannotBeWrittenFailsTheLoadWith191) {
    MakeStateBeforeTheInclude();
    std::string readOnly = Path("read_only.tmp");
    WriteBytes(readOnly, {7});
    std::fclose(DataTempFile);
    DataTempFile = std::fopen(readOnly.c_str(), "rb");
    Snapshot before = Take();
    WriteBytes(damaged_, pch_);
    ErrorRecord error;
    std::vector<std::string> names;
    EXPECT_FALSE(LoadPch(damaged_, error, names));
    EXPECT_EQ(error.code, 191u);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(Take() == before);
}

// Through the #include: the diagnostic stands at the directive, the built-in
// state is not marked loaded, and the unit's own macro keeps its file.
TEST_F(PchDamage, AFailedLoadAtTheIncludeIsReportedThereAndChangesNothing) {
    std::vector<uint8_t> damaged = pch_;
    damaged[8] = 2;
    WriteBytes(damaged_, damaged);
    ResetAll();
    UsePch(damaged_);
    CompileFile("main.cpp", "#define EARLY 1\n  #include \"header.h\"\nint x;\n");
    EXPECT_EQ(PchLoaded, 0);
    ASSERT_EQ(units::Delivery.size(), 1u);
    EXPECT_EQ(units::Delivery[0].code, 267);
    EXPECT_EQ(units::Delivery[0].lineNumbers[0], 2);
    EXPECT_EQ(units::Delivery[0].columns[0], 3);
    EXPECT_EQ(Preprocessor.fileNames, (std::vector<std::string>{Path("main.cpp")}));
    EXPECT_EQ(MacroTable["EARLY"].file, 1);
    EXPECT_EQ(units::Tree(), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace pch
