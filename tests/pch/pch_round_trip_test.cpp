// A header compiled into a precompiled header and loaded at the #include of a
// source gives the state that the header's text included normally gives.
#include "pch_fixture.h"

namespace pch {
namespace {

// Leaves several things for Uses to finish or meet again: Box<char> is instantiated here but
// Box<int> is not, class Later and later(char) are known only from friend declarations, and
// "hello" is already a stored literal. LIMIT is used as an initializer and must also survive as a
// macro.
const char* const Header =
    "#define SQUARE(x) ((x) * (x))\n"
    "#define LIMIT 10\n"
    "namespace geo {\n"
    "  enum Color { Red, Green = 5, Blue };\n"
    "  struct Shape { int id; virtual int area() const; virtual ~Shape(); };\n"
    "  struct Square : Shape { int side; int area() const; };\n"
    "}\n"
    "class Base { public: virtual int f(); int b; };\n"
    "class Derived : public virtual Base { public: int f(); int d; };\n"
    "template <class T> struct Box { T value; T get() { return value; } };\n"
    "template <class T> T twice(T x) { return x + x; }\n"
    "inline int add(int a, int b) { return a + b; }\n"
    "Box<char> charBox;\n"
    "int table[3] = {1, 2, LIMIT};\n"
    "const char* greeting = \"hello\";\n"
    "double ratio = 2.5;\n"
    "geo::Color favourite = geo::Blue;\n"
    "typedef unsigned int uint;\n"
    "union Bits { int whole; char part; };\n"
    "struct Flags { unsigned a : 3; unsigned b : 5; };\n"
    "struct Friendly { friend class Base; friend int add(int, int);\n"
    "  friend class Later; friend int later(char); int hidden; };\n"
    "int scaled(int v, int by = 2);\n"
    "namespace geo { int origin = 4; }\n"
    "using namespace geo;\n"
    "using geo::origin;\n";

// Each line leans on something the header left behind: squared needs the macro body, giving ((3) *
// (3)) = 9, scaled(1) needs the saved default argument, and o needs both using forms, giving 4 + 5
// = 9. "hello" repeats a header literal while "world" is new, so both a lookup and an append in
// the loaded literal table are covered.
const char* const Uses =
    "int squared = SQUARE(3);\n"
    "Box<int> intBox;\n"
    "Box<char> otherCharBox;\n"
    "geo::Square unitSquare;\n"
    "Derived derived;\n"
    "int limit = LIMIT + geo::Green;\n"
    "const char* again = \"hello\";\n"
    "const char* other = \"world\";\n"
    "float half = 0.5f;\n"
    "int sum = add(1, 2);\n"
    "int doubled = twice(4);\n"
    "char c = intBox.get() + charBox.value;\n"
    "geo::Color chosen = geo::Red;\n"
    "int afterChosen = 3;\n"
    "uint u = 3;\n"
    "Bits bits;\n"
    "Flags flags;\n"
    "int o = origin + Green;\n"
    "int s2 = scaled(1);\n"
    "class Later { int l; };\n"
    "int later(char);\n";

struct Source {
    const char* what;
    std::string text;
};

// In the second source the #include is not the first thing read, so BEFORE has to outlive the load
// for before to become 7.
const Source Sources[] = {
    {"the include on the first line", std::string("#include \"header.h\"\n") + Uses},
    {"a macro defined before the include",
     std::string("#define BEFORE 7\n#include \"header.h\"\nint before = BEFORE;\n") + Uses},
};

class PchRoundTrip : public PchTest {
protected:
    struct Outcome {
        std::vector<std::string> state;
        std::vector<uint8_t> data, constData;
        std::vector<std::string> reports;
    };
    // Copies everything out at once, because the next ResetAll closes these temporary files and
    // clears the reports.
    Outcome Capture() {
        return {DumpState(), TempFileBytes(DataTempFile, Storage.WritableDataSize),
                TempFileBytes(ConstDataTempFile, Storage.ReadOnlyDataSize), units::Reports()};
    }
};

TEST_F(PchRoundTrip, LoadingTheHeaderGivesWhatIncludingItsTextGives) {
    for (const Source& source : Sources) {
        SCOPED_TRACE(source.what);
        // CreatePch also leaves header.h on disk, where the compile without a precompiled header
        // finds its text.
        std::string pch = CreatePch(Header);

        ResetAll();
        EXPECT_EQ(CompileFile("main.cpp", source.text), ParseParsed);
        EXPECT_EQ(CurrentCompile.PchLoaded, 0);
        Outcome included = Capture();

        ResetAll();
        // Must come after ResetAll, which sets both precompiled-header settings back to null.
        UsePch(pch);
        EXPECT_EQ(CompileFile("main.cpp", source.text), ParseParsed);
        // Without this check, a compile that quietly read the header's text instead would match in
        // every comparison below.
        EXPECT_EQ(CurrentCompile.PchLoaded, 1);
        Outcome loaded = Capture();

        EXPECT_EQ(loaded.reports, included.reports);
        EXPECT_EQ(Differences(loaded.state, included.state), std::vector<std::string>{});
        EXPECT_EQ(loaded.data, included.data);
        EXPECT_EQ(loaded.constData, included.constData);
        // Two empty data files would also compare equal, so this shows there was something to
        // compare.
        EXPECT_GT(included.data.size(), 0u);
        // The header's files come first, the source's after them.
        EXPECT_EQ(Preprocessor.fileNames,
                  (std::vector<std::string>{Path("header.h"), Path("main.cpp")}));
    }
}

TEST_F(PchRoundTrip, AHeaderMadeWithTheOtherDebugSettingIsRefused) {
    for (uint8_t made : {0, 1}) {
        SCOPED_TRACE(int(made));
        ResetAll();
        // Set after ResetAll, which overwrites the switch from debugInfo. CreatePch cannot be used
        // here because its own ResetAll would undo the setting before the header is compiled.
        DebugInfoSwitch = made;
        ASSERT_EQ(CompileFile("header.h", Header), ParseParsed);
        std::string pch = Path("header.pch");
        ASSERT_TRUE(WritePch(pch));
        for (uint8_t used : {0, 1}) {
            ResetAll();
            DebugInfoSwitch = used;
            UsePch(pch);
            CompileFile("main.cpp", "#include \"header.h\"\nint x;\n");
            EXPECT_EQ(CurrentCompile.PchLoaded, made == used ? 1 : 0);
            std::vector<int32_t> codes;
            for (const units::Delivered& d : units::Delivery) codes.push_back(d.code);
            // Made with 1 and used with 0, for example, PchLoaded stays 0 and 267 is the single
            // report; equal settings load with no report.
            EXPECT_EQ(codes, made == used ? std::vector<int32_t>{} : std::vector<int32_t>{267});
        }
    }
}

// A failed write is reported once, without a position: 194 names the target
// file, 192 is a temporary file that cannot be read back.
TEST_F(PchRoundTrip, WriterFailuresAreReportedOnce) {
    struct Case {
        const char* what;
        bool readOnlyTarget;
        uint32_t codePosition;
        int32_t code;
    };
    const Case cases[] = {
        {"target file not writable", true, 0, 194},
        {"code shorter than its position", false, 5, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAll();
        std::string target = Path("failed.pch");
        // The file has to exist already, since opening with "rb" does not create it; the stream
        // then opens but refuses writes.
        WriteBytes(target, {});
        TargetFileName = target;
        TargetFile = std::fopen(target.c_str(), c.readOnlyTarget ? "rb" : "wb+");
        std::fclose(CodeTempFile);
        // Cleared so that the next ResetAll does not close the same stream twice.
        CodeTempFile = nullptr;
        // A position of 5 claims five code bytes that no file can supply, while 0 asks for none
        // and leaves the target as the only failure.
        CurrentCompile.CodePosition = c.codePosition;
        ErrorRecord error;
        // Called directly because WritePch keeps its ErrorRecord to itself, and the text in it is
        // checked below.
        EXPECT_FALSE(WritePrecompiledHeader(error));
        std::fclose(TargetFile);
        TargetFile = nullptr;
        ASSERT_EQ(units::Delivery.size(), 1u);
        EXPECT_EQ(units::Delivery[0].code, c.code);
        EXPECT_EQ(units::Delivery[0].lineNumbers[0], -1);
        EXPECT_EQ(error.firstText, c.code == 194 ? target : "");
    }
}

// Node trees and record chains far deeper than any recursion could follow are
// written and read back whole.
TEST_F(PchRoundTrip, DeepTreesRoundTripWithoutRecursion) {
    constexpr int Depth = 100000;
    ExprNode root;
    ExprNode* n = &root;
    // Each pass turns the current leaf into a block with one new child, so Depth blocks end in one
    // default node. The pointer stays valid because no children vector grows past one element.
    for (int i = 0; i < Depth; ++i) {
        n->kind = StmtBlock;
        n->children.emplace_back();
        n = &n->children.back();
    }
    CurrentCompile.GlobalConstructorList.push_back(std::move(root));
    SymbolRecord* scope = &GlobalSpace;
    for (int i = 0; i < Depth; ++i) scope = &AppendChildRecord(*scope, SymNamespace, "n");
    // No source is compiled here, so the file name is supplied by hand and must come back through
    // names.
    Preprocessor.fileNames = {"deep.h"};
    std::string pch = Path("deep.pch");
    ASSERT_TRUE(WritePch(pch));

    ResetAll();
    ErrorRecord error;
    std::vector<std::string> names;
    ASSERT_TRUE(LoadPch(pch, error, names));
    ASSERT_EQ(CurrentCompile.GlobalConstructorList.size(), 1u);
    int nodes = 0;
    // Walks with a loop, as the test itself must not recurse this deep. It counts nodes that have
    // a child, so the final leaf is left out and the total is Depth.
    for (const ExprNode* at = &CurrentCompile.GlobalConstructorList[0]; !at->children.empty();
         at = &at->children[0])
        ++nodes;
    EXPECT_EQ(nodes, Depth);
    int records = 0;
    for (const SymbolRecord* at = &GlobalSpace; !at->children.empty(); at = &at->children.front()) {
        // Parent links are pointers and have to be rebuilt on load, so each one is checked on the
        // way down. GlobalSpace is counted and the innermost namespace is not, which again gives
        // Depth.
        EXPECT_EQ(at->children.front().parent, at);
        ++records;
    }
    EXPECT_EQ(records, Depth);
    EXPECT_EQ(names, (std::vector<std::string>{"deep.h"}));
}

}  // namespace
}  // namespace pch
