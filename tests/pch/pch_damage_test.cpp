// A damaged or foreign precompiled header fails the load with a diagnostic and
// leaves the compile state exactly as it was before the #include; one that
// still loads leaves a compile that ends cleanly.
#include "host/target_image.h"
#include "output/compile_fixture.h"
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

// Fills every table that the first header leaves empty: code with its line
// records (debug information on), relocations to records and to both literal
// areas, string literals, floating constants, read-only data, guard bits of a
// local static and a global destruction statement.
const char* const CodeHeader =
    "struct Named { virtual const char* Name() const { return \"named\"; } };\n"
    "struct Kept { ~Kept() {} };\n"
    "Kept kept;\n"
    "const int limits[2] = {4, 5};\n"
    "float Half(float x) { return x * 0.5f; }\n"
    "double Third(double x) { return x / 3.0; }\n"
    "int Calls() { static Kept once; static int n = limits[1]; return ++n; }\n"
    "int External(int);\n"
    "int Both() { return Calls() + External(1) + (int)Half(2.0f); }\n"
    "int initial = Both();\n";

class PchDamage : public PchTest {
protected:
    void SetUp() override {
        PchTest::SetUp();
        MakeFile(Header, 0);
    }

    // The file that the tests damage: `header` written with the debug switch `debug`.
    void MakeFile(const char* header, uint8_t debug) {
        debugInfo = debug;
        pch_ = FileBytes(CreatePch(header));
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
        Storage.WritableDataSize = 1;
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

    // Loads the file as it was written; the loaded file names in `names`.
    bool LoadUndamaged(std::vector<std::string>& names) {
        ErrorRecord error;
        WriteBytes(damaged_, pch_);
        return LoadPch(damaged_, error, names);
    }

    // Every length short of the whole file: cuts inside each field and at
    // every section boundary.
    void ExpectEveryCutFails() {
        MakeStateBeforeTheInclude();
        Snapshot before = Take();
        for (size_t size = 0; size < pch_.size(); ++size) {
            SCOPED_TRACE(size);
            std::vector<uint8_t> cut(pch_.begin(), pch_.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_EQ(LoadFrom(cut, before), 265u);
        }
    }

    // Every byte of every field changed in three ways: all bits, the lowest
    // (a serial number or count one off) and the highest (a count or length
    // far beyond the file).
    void ExpectEveryChangeLoadsOrFailsCleanly() {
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

    std::vector<uint8_t> pch_;
    std::string damaged_;
};

class PchDamageWithCode : public PchDamage {
protected:
    void SetUp() override {
        PchTest::SetUp();
        MakeFile(CodeHeader, 1);
    }
};

TEST_F(PchDamage, TheUndamagedFileLoadsOverTheStateBeforeTheInclude) {
    MakeStateBeforeTheInclude();
    std::vector<std::string> names;
    ASSERT_TRUE(LoadUndamaged(names));
    EXPECT_EQ(names, (std::vector<std::string>{Path("header.h")}));
    // The unit's own macro now names its file after the loaded one.
    EXPECT_EQ(MacroTable["EARLY"].file, 2);
    EXPECT_EQ(MacroTable["TWICE"].file, 1);
}

TEST_F(PchDamage, EveryCutFailsAsAShortRead) { ExpectEveryCutFails(); }

TEST_F(PchDamage, EveryByteChangedInTurnLoadsOrFailsCleanly) {
    ExpectEveryChangeLoadsOrFailsCleanly();
}

// The damage below reaches every table: the undamaged file fills each one.
TEST_F(PchDamageWithCode, TheFileFillsEveryTable) {
    ResetAll();
    std::vector<std::string> names;
    ASSERT_TRUE(LoadUndamaged(names));
    EXPECT_GT(CurrentCompile.CodePosition, 0u);
    EXPECT_FALSE(LineRecords.empty());
    EXPECT_GT(Storage.ReadOnlyDataSize, 0u);
    EXPECT_GT(CurrentCompile.StaticGuardCount, 0u);
    EXPECT_FALSE(LiteralPools.StringLiteralMap.empty());
    std::vector<uint32_t> floatKinds;
    for (const FloatConstantEntry& f : LiteralPools.FloatConstantList) floatKinds.push_back(f.kind);
    EXPECT_NE(std::find(floatKinds.begin(), floatKinds.end(), 1u), floatKinds.end());
    EXPECT_NE(std::find(floatKinds.begin(), floatKinds.end(), 2u), floatKinds.end());
    bool toRecord = false, toArea = false;
    for (const RelocationRecord& r : RelocationRecords) (r.target > 10 ? toRecord : toArea) = true;
    EXPECT_TRUE(toRecord && toArea) << RelocationRecords.size() << " " << toRecord << toArea;
    EXPECT_FALSE(VtableSlotTable.empty());
    EXPECT_FALSE(CurrentCompile.GlobalDestructorList.empty());
    EXPECT_FALSE(CurrentCompile.GlobalConstructorList.empty());
}

// Well-formed fields whose values the unit could never have written: each
// names something that the rest of the compile would turn into a broken
// target file or follow out of its tables.
TEST_F(PchDamageWithCode, ReferencesThatCodeCannotFollowFailTheLoad) {
    auto child = [](const char* name) { return FindChildByName(GlobalSpace, name); };
    struct Case {
        const char* what;
        void (*damage)(SymbolRecord* (*)(const char*));
    };
    const Case cases[] = {
        {"a relocation to the global space",
         [](SymbolRecord* (*)(const char*)) {
             for (RelocationRecord& r : RelocationRecords)
                 if (r.target > 10)
                     r.target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&GlobalSpace)) + 10;
         }},
        {"a slot whose function is a class",
         [](SymbolRecord* (*find)(const char*)) { VtableSlotTable[0].function = find("Named"); }},
        {"a variable in a section that does not exist",
         [](SymbolRecord* (*find)(const char*)) { find("kept")->sectionWord.word = 252; }},
        {"a placed global in no section",
         [](SymbolRecord* (*find)(const char*)) { find("limits")->sectionWord.word = 0; }},
        {"a global beyond the end of its section",
         [](SymbolRecord* (*find)(const char*)) {
             find("limits")->address = static_cast<int32_t>(Storage.ReadOnlyDataSize) + 1;
         }},
        {"a function before the start of the code",
         [](SymbolRecord* (*find)(const char*)) { find("Half")->address = -2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAll();
        ASSERT_EQ(CompileFile("header.h", CodeHeader), ParseParsed);
        c.damage(child);
        std::string path = Path("unlikely.pch");
        ASSERT_TRUE(WritePch(path));
        std::vector<uint8_t> bytes = FileBytes(path);
        MakeStateBeforeTheInclude();
        EXPECT_NE(LoadFrom(bytes, Take()), 0u);
    }
}

TEST_F(PchDamageWithCode, EveryCutFailsAsAShortRead) { ExpectEveryCutFails(); }

TEST_F(PchDamageWithCode, EveryByteChangedInTurnLoadsOrFailsCleanly) {
    ExpectEveryChangeLoadsOrFailsCleanly();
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
    EXPECT_EQ(CurrentCompile.PchLoaded, 0);
    ASSERT_EQ(units::Delivery.size(), 1u);
    EXPECT_EQ(units::Delivery[0].code, 267);
    EXPECT_EQ(units::Delivery[0].lineNumbers[0], 2);
    EXPECT_EQ(units::Delivery[0].columns[0], 3);
    EXPECT_EQ(Preprocessor.fileNames, (std::vector<std::string>{Path("main.cpp")}));
    EXPECT_EQ(MacroTable["EARLY"].file, 1);
    EXPECT_EQ(units::Tree(), (std::vector<std::string>{}));
}

// Damage the reader cannot see (a code byte, a name) or that still fits its
// checks (a relocation or line record moved inside the code, a constant of a
// pending body) loads; the unit then compiles to its end over the damaged
// state, through on-demand compilation, the relocation pass and the target
// writer, and ends with a result, never a crash. A compile without
// diagnostics leaves a target file the host reads. Each byte is changed in
// all bits and in the lowest; the highest bit mostly makes counts that the
// load refuses, which the tests above cover.
class PchDamagedCompile : public compiletest::CompileTest {};

TEST_F(PchDamagedCompile, EveryByteChangedInTurnLeavesACompileThatEndsCleanly) {
    struct Case {
        const char* what;
        const char* header;
        const char* source;
    };
    const Case cases[] = {
        {"code and every table", CodeHeader,
         "int External(int x) { return x; }\n"
         "int main() { Named n; return Both() + (int)Third(limits[0]) + n.Name()[0]; }\n"},
        {"templates, virtual bases and pending bodies", Header,
         "int Base::f() { return 1; }\n"
         "int Last::f() { return 2; }\n"
         "int main() { Last l; Box<char> c; Array<int, 2> a; a.items[1] = 3;\n"
         "  return add(2) + box.get() + c.get() + table[1] + text[0] + (int)ratio + (int)half +\n"
         "         sum + l.f() + TWICE(a.items[1]) + n::B; }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string header = WriteFile("header.h", c.header);
        compiletest::CompileArguments create = ArgumentsFor(header);
        const std::string pch = Path("header.pch");
        create.target = pch;
        create.pchPath = pch.c_str();
        create.debugInfo = 1;
        ASSERT_EQ(Compile(create), 0) << ::testing::PrintToString(compiletest::Codes(reported));
        const std::vector<uint8_t> bytes = ReadFile(pch);
        const std::string damaged = Path("damaged.pch");
        compiletest::CompileArguments use =
            ArgumentsFor(WriteFile("unit.cpp", std::string("#include \"header.h\"\n") + c.source));
        use.debugInfo = 1;
        use.pchHeaderName = header.c_str();
        use.pchPath = damaged.c_str();
        WriteBytes(damaged, bytes);
        ASSERT_EQ(Compile(use), 0) << ::testing::PrintToString(compiletest::Codes(reported));
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (uint8_t change : {0xFF, 0x01}) {
                SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(change));
                std::vector<uint8_t> file = bytes;
                file[at] ^= change;
                WriteBytes(damaged, file);
                reported.clear();
                int32_t result = Compile(use);
                ASSERT_GE(result, 0);
                TargetImage image;
                std::string error;
                if (result == 0) {
                    ASSERT_TRUE(ReadTargetImage(ReadFile(use.target), image, error)) << error;
                }
            }
        }
    }
}

}  // namespace
}  // namespace pch
