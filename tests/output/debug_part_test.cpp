// The debug part of a unit with debug information on: its fixed fields, and
// its records read back as a tree in which type references name records.
#include <functional>

#include "codegen/assembler.h"
#include "codegen/mnemonic_table.h"
#include "output_fixture.h"

namespace outputtest {
namespace {

// Reads the debug part back; each record is printed as one line, indented by
// depth and prefixed with its index.
class DebugPartReader {
public:
    // Keeps a reference, so the file's bytes must outlive the reader. The position counts from the
    // start of the file, not of the debug part.
    DebugPartReader(const std::vector<uint8_t>& file, size_t at) : file_(file), at_(at) {}

    uint32_t Word() {
        uint32_t w = WordAt(file_, at_);
        at_ += 4;
        return w;
    }
    // The checked access throws at the end of the file instead of reading beyond it.
    uint8_t Byte() { return file_.at(at_++); }
    std::string Text() {
        // The length comes first and counts bytes; no terminator is skipped afterwards.
        uint32_t n = Word();
        std::string s(file_.begin() + static_cast<long>(at_), file_.begin() + static_cast<long>(at_ + n));
        at_ += n;
        return s;
    }
    size_t Position() const { return at_; }

    // One record and its subtree; `parentKind` decides whether a variable has a section word.
    void Record(uint32_t parentKind, const std::string& indent, std::vector<std::string>& out) {
        // Numbered before its children are read, so indices run from 1 in file order and a parent
        // comes before its subtree. The references in bases and types use this same numbering.
        uint32_t index = ++counter_;
        uint32_t kind = Word();
        std::string line = indent + "#" + std::to_string(index) + " ";
        // Variables and enums end without a count of children; reading one for them would take the
        // first word of the next record.
        bool children = true;
        switch (kind) {
        case 1: line += "global"; break;
        case 2: line += "namespace " + Text(); break;
        case 3: {
            line += "class " + Text();
            line += " size " + std::to_string(Word());
            line += Byte() ? " slots" : "";
            for (uint32_t n = Word(); n > 0; --n) {
                // Reference and flag are read in statements of their own because the operands of +
                // have no fixed order of evaluation, while the words must be taken in file order.
                // Class A gives reference 5, flag 1 and word 0, printed as "base #5 virtual 0".
                uint32_t ref = Word();
                uint8_t isVirtual = Byte();
                line += " base #" + std::to_string(ref) + (isVirtual ? " virtual " : " at ") +
                        std::to_string(Word());
            }
            break;
        }
        case 4: {
            line += "var " + Text();
            uint32_t storage = Word();
            line += storage == 1 ? " static" : "";
            // Signed, since a local lies at a negative frame offset.
            line += " @" + std::to_string(static_cast<int32_t>(Word()));
            // Kinds 1 and 2 are the global record and namespaces, whose variables have a section.
            // Within a class or function only static ones do: count in class A has the word, a
            // beside it does not, and a wrong choice here would shift everything read afterwards.
            if (parentKind <= 2 || storage == 1) line += " section " + std::to_string(Word());
            line += " :" + TypeWords();
            children = false;
            break;
        }
        case 5: {
            line += "function " + Text();
            line += Word() == 1 ? " static" : "";
            line += Word() == 1 ? " cdecl" : " stdcall";
            line += " @" + std::to_string(Word());
            line += " size " + std::to_string(Word());
            break;
        }
        case 6: {
            line += "enum " + Text() + " {";
            for (uint32_t n = Word(); n > 0; --n) {
                // The name must be taken before its value, hence the separate statement.
                std::string name = Text();
                line += " " + name + "=" + std::to_string(static_cast<int32_t>(Word()));
            }
            line += " }";
            children = false;
            break;
        }
        case 7:
            line += "block @" + std::to_string(Word());
            line += " size " + std::to_string(Word());
            break;
        default: line += "kind " + std::to_string(kind); return;
        }
        out.push_back(line);
        if (!children) return;
        // The count is read once, then each child consumes its whole subtree before the next one
        // starts.
        for (uint32_t n = Word(); n > 0; --n) Record(kind, indent + "  ", out);
    }

private:
    // Reads modifiers from the outside inwards until a word that is none of them ends the type.
    // For letters the words -14, 3, -2 become " [3] -2". A positive final word is a record index;
    // zero and negative ones are printed as they are.
    std::string TypeWords() {
        std::string s;
        bool bitField = false;
        for (;;) {
            int32_t w = static_cast<int32_t>(Word());
            if (w == -12) { s += " *"; continue; }
            if (w == -13) { s += " &"; continue; }
            if (w == -14) { s += " [" + std::to_string(static_cast<int32_t>(Word())) + "]"; continue; }
            if (w == -15) { s += " :" + std::to_string(Word()); bitField = true; continue; }
            s += w > 0 ? " #" + std::to_string(w) : " " + std::to_string(w);
            break;
        }
        // The mask follows the base type, so the bit-field marker has to be remembered until then.
        // For bits the words -15, 3, -7, 7 give " :3 -7 mask 7", the mask having the three low
        // bits set.
        if (bitField) s += " mask " + std::to_string(Word());
        return s;
    }

    const std::vector<uint8_t>& file_;
    size_t at_;
    uint32_t counter_ = 0;
};

class DebugPartTest : public OutputTest {
protected:
    void SetUp() override {
        // The base class goes first, so the switch stands whatever that sets up.
        OutputTest::SetUp();
        DebugInfoSwitch = 1;
    }
};

// Mixes symbols that get a record with ones that must not: the enum without a body, the incomplete
// class Later, the typedef, the function declaredOnly and the virtual function f without code are
// all absent from the expected tree.
const char* const kUnit =
    "namespace geo {\n"
    "  enum Kind { Point, Circle = 4 };\n"
    "  enum Other { Far = 9 };\n"
    "  enum Undefined;\n"
    "  struct V { int v; };\n"
    "  struct A : virtual V { int a; static int count; unsigned bits : 3; };\n"
    "  class Later;\n"
    "  typedef int Number;\n"
    "  const int* const* pp;\n"
    "  Later* later;\n"
    "  int declaredOnly();\n"
    "  int compiled(int x);\n"
    "}\n"
    "int geo::A::count = 2;\n"
    "char letters[3];\n"
    "const int limits[2] = { 1, 2 };\n"
    "struct S { virtual int f(); };\n"
    "int main();\n";

TEST_F(DebugPartTest, RecordsMirrorTheSymbolsThatHaveThem) {
    Declare(kUnit);
    SymbolRecord& geo = Global("geo");
    SymbolRecord& compiled = *FindChildByName(geo, "compiled");
    // The move takes five bytes and the return one. This makes compiled six bytes long and puts
    // main at offset 6, as the line records and the tree expect.
    Define(compiled, {Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, 1)}, 3),
                      Instr(MnRET, {}, 4)});
    SymbolRecord& main = Global("main");
    Define(main, {Instr(MnRET, {}, 9)});
    CurrentCompile.MainFunctionSymbol = &main;
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GT(file.size(), 68u);
    // The debug part is the last of the file and the word at offset 60 holds its length, so its
    // start is found from the end.
    const size_t start = file.size() - WordAt(file, 60);
    DebugPartReader reader(file, start + 16);
    EXPECT_EQ(reader.Word(), 1u);  // format
    ASSERT_EQ(reader.Word(), 1u);
    EXPECT_EQ(reader.Text(), "unit.cpp");
    ASSERT_EQ(reader.Word(), 3u);  // line records: 3 and 4 of compiled, 9 of main
    const uint32_t lines[3][3] = {{0, 1, 3}, {5, 1, 4}, {6, 1, 9}};
    for (const auto& l : lines)
        for (uint32_t w : l) EXPECT_EQ(reader.Word(), w);
    EXPECT_EQ(reader.Word(), static_cast<uint32_t>(main.address));
    std::vector<std::string> tree;
    reader.Record(0, "", tree);
    // Nothing may be left over, which also shows that every record was read with its right length.
    EXPECT_EQ(reader.Position(), file.size());
    // A section-4 address counts from the start of the read-only image.
    const std::string limits = std::to_string(ReadOnlyDataStart(0) + Global("limits").address);
    // With a start of 0 the expected address would be the same whether or not the start was added.
    EXPECT_GT(ReadOnlyDataStart(0), 0u);
    // The initialized count is at 0 in section 2, while pp, later and letters, which have no
    // initializer, follow each other in section 3 at 0, 4 and 8. The pointer later ends in type 0
    // because its class has no record to refer to.
    std::vector<std::string> expected = {
        "#1 global",
        "  #2 namespace geo",
        "    #3 enum Kind { Point=0 Circle=4 }",
        "    #4 enum Other { Far=9 }",
        "    #5 class V size 4",
        "      #6 var v @0 : -6",
        "    #7 class A size 16 base #5 virtual 0",
        "      #8 var a @4 : -6",
        "      #9 var count static @0 section 2 : -6",
        "      #10 var bits @8 : :3 -7 mask 7",
        "    #11 var pp @0 section 3 : * * -6",
        "    #12 var later @4 section 3 : * 0",
        "    #13 function compiled cdecl @0 size 6",
        "  #14 var letters @8 section 3 : [3] -2",
        "  #15 var limits @" + limits + " section 4 : [2] -6",
        "  #16 class S size 4 slots",
        "  #17 function main cdecl @6 size 1",
    };
    EXPECT_EQ(tree, expected);
}

TEST_F(DebugPartTest, LocalsInBlocksKeepTheirFrameOffsets) {
    Declare("int run();\n");
    SymbolRecord& run = Global("run");
    Define(run, {Instr(MnRET, {})});
    // Block and locals are appended by hand, since the unit only declares the function and has no
    // body to take them from.
    SymbolRecord& block = AppendChildRecord(run, SymBlock, "");
    block.address = 0;
    block.secondWord = 1;
    SymbolRecord& local = AppendChildRecord(block, SymVariable, "c");
    local.type.category = CategoryFundamental;
    local.type.base.word = KindChar;
    local.address = -1;  // [EBP-1]
    // A variable without a name gets no record, so the block is expected to have just one child.
    SymbolRecord& unnamed = AppendChildRecord(block, SymVariable, "");
    unnamed.type = local.type;
    std::vector<uint8_t> file = WriteTarget();
    ASSERT_GT(file.size(), 68u);
    // Starts one word further on than the reader of the other test, behind the format word.
    DebugPartReader reader(file, file.size() - WordAt(file, 60) + 20);
    ASSERT_EQ(reader.Word(), 1u);
    reader.Text();                                  // the file name
    // Each line record is three words; they are skipped to reach the word for main.
    for (uint32_t n = reader.Word() * 3; n > 0; --n) reader.Word();  // line records
    // MainFunctionSymbol is not set here, and the word then has all bits set, because 0 would be a
    // valid code offset.
    EXPECT_EQ(reader.Word(), 0xFFFFFFFFu);          // no main
    std::vector<std::string> tree;
    reader.Record(0, "", tree);
    std::vector<std::string> expected = {
        "#1 global",
        "  #2 function run cdecl @0 size 1",
        "    #3 block @0 size 1",
        "      #4 var c @-1 : -2",
    };
    EXPECT_EQ(tree, expected);
}

}  // namespace
}  // namespace outputtest
