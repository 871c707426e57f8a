// The frame layout of locals: declarations parsed from source text into a
// function and its blocks, then the offsets, bit-field masks and frame size.
#include <functional>
#include <string>
#include <vector>

#include "declarations/declaration_fixture.h"
#include "parser/declarations/declaration_services.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/preprocessor_state.h"

using namespace trees;

namespace {

// The declarations of one scope and the blocks nested in it, in order.
struct ScopeText {
    // Build parses this text before any of the blocks, so a scope's own locals are declared ahead
    // of everything nested in it.
    const char* declarations;
    std::vector<ScopeText> blocks;
};

// Where one local is expected: its EBP offset and, for a bit field, its mask.
struct Placement {
    const char* name;
    int32_t address;
    // Zero marks a local that is no bit field; secondWord is then not compared.
    uint32_t mask;
};

class FrameLayoutTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        DiagnosticCallback = CountDiagnostic;
        Diagnostics = 0;
    }
    void TearDown() override {
        DiagnosticCallback = nullptr;
        Preprocessor.fileNames.clear();
        DeclarationTest::TearDown();
    }

    // Only the count matters: any report means that the test's own source text did not parse as
    // meant.
    static int32_t VOREL_CDECL CountDiagnostic(int32_t, const char*, const char* const*,
                                               const int32_t*, const int32_t*) {
        ++Diagnostics;
        return 0;
    }

    // Parses `text` as declarations in `scope` until the input ends.
    void Declare(SymbolRecord& scope, const std::string& text) {
        Feed(text);
        Preprocessor.fileNames = {"unit.cpp"};
        std::vector<ExprNode> statements;
        ScopeEventList events;
        ParseOutcome r = ParseParsed;
        // Stops at the first outcome other than ParseParsed, be it the end of input or an error.
        // The bound of 50 keeps a parser that makes no progress from looping for ever. The outcome
        // is not returned, so callers check Diagnostics.
        for (int i = 0; i < 50 && r == ParseParsed; ++i)
            r = ParseDeclaration(&scope, error, &statements, &events, nullptr, nullptr, 0);
    }

    // Parses `text` as class definitions at namespace scope.
    void DefineClasses(const std::string& text) {
        Feed(text);
        Preprocessor.fileNames = {"unit.cpp"};
        ParseOutcome r = ParseParsed;
        for (int i = 0; i < 50 && r == ParseParsed; ++i)
            r = ParseClassDefinitionStatement(&GlobalSpace, error);
    }

    // Builds the scope's declarations and, below it, a block per nested text.
    void Build(SymbolRecord& scope, const ScopeText& text) {
        Declare(scope, text.declarations);
        for (const ScopeText& block : text.blocks) Build(AddBlock(scope), block);
    }

    static const SymbolRecord* FindLocal(const SymbolRecord& scope, const std::string& name) {
        // Searches depth first and returns the first match, so names in one case have to differ
        // even between sibling blocks: hence a2 beside a.
        for (const SymbolRecord& child : scope.children) {
            if (child.name == name && child.kind == SymVariable) return &child;
            if (child.kind != SymBlock) continue;
            if (const SymbolRecord* found = FindLocal(child, name)) return found;
        }
        return nullptr;
    }

    // Static because the callback is a plain function without access to the fixture object.
    static inline int Diagnostics = 0;
};

TEST_F(FrameLayoutTest, LocalsBitFieldsAndBlocksGetTheirPlaces) {
    struct Case {
        const char* what;
        const char* globals;
        // Bytes taken before the first local: 4 with the debug word, so a char then lands at -5
        // and the 5 bytes are rounded up to a frame of 8.
        int32_t start;
        // Offsets grow downwards, and an aligned local rounds the bytes used so far plus its own
        // size up. After a char, an int needs 1 + 4 = 5, rounded to 8, and lies at -8; a short
        // needs 1 + 2 = 3, rounded to 4. A double is rounded to a multiple of 4 only: 1 + 8 = 9
        // gives -12.
        ScopeText function;
        // The deepest path sets the frame: after 4 bytes for x, the three sibling blocks end at
        // 12, 16 and 5 bytes, so the frame is 16.
        int32_t frame;
        // Bit fields fill a 4-byte word from the top bit down: 3 bits are 0xE0000000, the next 2
        // are 0x18000000. A field that does not fit starts at the next free byte: 5 + 30 exceeds
        // 32, so after the one byte used by a, b covers -5 to -2 with mask 0xFFFFFFFC. One that
        // fits shares the aligned word even with objects: char c[2] uses 16 bits, so 12 more give
        // 0x0000FFF0 at -4.
        std::vector<Placement> places;
    } cases[] = {
        {"no locals", "", 0, {"", {}}, 0, {}},
        {"no locals, debug word", "", 4, {"", {}}, 4, {}},
        {"debug word first", "", 4, {"char c;", {}}, 8, {{"c", -5, 0}}},
        {"int after char", "", 0, {"char c; int i;", {}}, 8, {{"c", -1, 0}, {"i", -8, 0}}},
        {"short after char", "", 0, {"char c; short s;", {}}, 4, {{"s", -4, 0}}},
        {"double aligned like int", "", 0, {"char c; double d;", {}}, 12, {{"d", -12, 0}}},
        {"char array not moved", "", 0, {"char a[3];", {}}, 4, {{"a", -3, 0}}},
        {"int array aligned", "", 0, {"char c; int a[3];", {}}, 16, {{"a", -16, 0}}},
        {"short array even", "", 0, {"char c; short a[3];", {}}, 8, {{"a", -8, 0}}},
        {"3-byte class like int", "struct T { char a, b, c; };", 0,
         {"char c; char d; T t;", {}}, 8, {{"d", -2, 0}, {"t", -8, 0}}},
        {"two fields share a word", "", 0, {"int a : 3; int b : 2; int x;", {}}, 8,
         {{"a", -4, 0xE0000000u}, {"b", -4, 0x18000000u}, {"x", -8, 0}}},
        {"unsigned field like int", "", 0, {"unsigned a : 3; unsigned b : 2; int x;", {}}, 8,
         {{"a", -4, 0xE0000000u}, {"b", -4, 0x18000000u}, {"x", -8, 0}}},
        {"20 bits after 5 fill the word with 7 more", "", 0,
         {"int a : 5; int b : 20; int c : 7; int d : 1;", {}}, 8,
         {{"a", -4, 0xF8000000u}, {"b", -4, 0x07FFFF80u}, {"c", -4, 0x7Fu},
          {"d", -8, 0x80000000u}}},
        {"30 bits after 5 start a fresh byte", "", 0, {"int a : 5; int b : 30; char z;", {}}, 8,
         {{"a", -4, 0xF8000000u}, {"b", -5, 0xFFFFFFFCu}, {"z", -6, 0}}},
        {"field inside the aligned word", "", 0, {"char c[2]; int f : 12;", {}}, 4,
         {{"f", -4, 0x0000FFF0u}}},
        {"field crossing the aligned word", "", 0, {"char c[3]; int f : 12;", {}}, 8,
         {{"f", -7, 0xFFF00000u}}},
        {"a whole-word field", "", 0, {"int f : 32; int g : 1;", {}}, 8,
         {{"f", -4, 0xFFFFFFFFu}, {"g", -8, 0x80000000u}}},
        {"an object ends the bit run", "", 0, {"int a : 3; char c; int b : 3;", {}}, 4,
         {{"a", -4, 0xE0000000u}, {"c", -2, 0}, {"b", -4, 0x0000E000u}}},
        {"statics take no frame bytes", "", 0, {"static int s; int x;", {}}, 4, {{"x", -4, 0}}},
        {"sibling blocks overlap, the deeper wins", "", 0,
         {"int x;", {{"int a; int b;", {}}, {"int a2[3];", {}}, {"char c;", {}}}}, 16,
         {{"x", -4, 0}, {"a", -8, 0}, {"b", -12, 0}, {"a2", -16, 0}, {"c", -5, 0}}},
        {"a nested block adds to its parent", "", 0,
         {"int x;", {{"int a; int b;", {{"int n;", {}}}}, {"int m;", {}}}}, 16,
         {{"a", -8, 0}, {"b", -12, 0}, {"n", -16, 0}, {"m", -8, 0}}},
        {"a block after a bit field starts aligned", "", 0, {"int a : 3;", {{"char c;", {}}}}, 8,
         {{"a", -4, 0xE0000000u}, {"c", -5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the name f for their function, so the records of the case before are
        // cleared first.
        ResetCoreTables();
        Diagnostics = 0;
        DefineClasses(c.globals);
        SymbolRecord& f = AddFunction(GlobalSpace, "f");
        Build(f, c.function);
        // Checked before the layout runs, so that a declaration that failed to parse is not
        // mistaken for a wrong offset.
        ASSERT_EQ(Diagnostics, 0);
        EXPECT_EQ(AssignLocalVariableOffsets(&f, c.start), c.frame);
        for (const Placement& p : c.places) {
            SCOPED_TRACE(p.name);
            const SymbolRecord* local = FindLocal(f, p.name);
            ASSERT_NE(local, nullptr);
            EXPECT_EQ(local->address, p.address);
            if (p.mask) {
                EXPECT_EQ(local->secondWord, p.mask);
            }
        }
    }
}

// Parameters were placed before the layout runs and keep their offsets.
TEST_F(FrameLayoutTest, PlacedRecordsAreLeftAlone) {
    SymbolRecord& f = AddFunction(GlobalSpace, "f");
    // The reference is kept while Declare appends further children to f, so it relies on records
    // not moving when the list grows.
    SymbolRecord& parameter = AddVariable(f, "p");
    parameter.address = 8;
    Declare(f, "char c; int i;");
    ASSERT_EQ(Diagnostics, 0);
    // The parameter adds nothing: c takes 1 byte and i rounds 5 up to 8, just as in a function
    // without parameters.
    EXPECT_EQ(AssignLocalVariableOffsets(&f, 0), 8);
    EXPECT_EQ(parameter.address, 8);
    EXPECT_EQ(FindLocal(f, "c")->address, -1);
    EXPECT_EQ(FindLocal(f, "i")->address, -8);
}

}  // namespace
