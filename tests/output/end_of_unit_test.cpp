// What the end of a unit puts into the target file: the global entries only
// when there is something to construct or destroy, nothing for unreached
// inline functions, slot words bound to the functions they call.
#include "compile_fixture.h"

#include "host/target_image.h"

namespace compiletest {
namespace {

class EndOfUnitTest : public CompileTest {
protected:
    TargetImage Image(const std::string& source) {
        TargetImage image;
        std::string error;
        std::vector<uint8_t> file = CompileText(source);
        EXPECT_TRUE(ReadTargetImage(file, image, error)) << error;
        return image;
    }
    static bool HasGlobal(const TargetImage& image, const std::string& name) {
        for (const TargetGlobalSymbol& g : image.globals)
            if (g.name == name) return true;
        return false;
    }
    static bool HasExternal(const TargetImage& image, const std::string& name) {
        for (const TargetExternalSymbol& e : image.externals)
            if (e.name == name) return true;
        return false;
    }
};

const char* const kEntries[] = {"`全局變量構造入口", "`全局變量析構入口"};
const char* const kExternalEntries[] = {"`外部全局變量構造入口", "`外部全局變量析構入口"};

TEST_F(EndOfUnitTest, EntriesOnlyForObjectsToConstructOrDestroy) {
    TargetImage plain = Image("int g = 3;\nint main() { return g; }\n");
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(HasGlobal(plain, kEntries[i])) << i;
        EXPECT_FALSE(HasExternal(plain, kExternalEntries[i])) << i;
    }
    TargetImage built = Image("struct N { N(); ~N(); };\nN n;\nint main() { return 0; }\n");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(HasGlobal(built, kEntries[i])) << i;
        EXPECT_TRUE(HasExternal(built, kExternalEntries[i])) << i;
    }
    // Construction alone: only its pair of entries.
    TargetImage constructed = Image("int f();\nint g = f();\nint main() { return g; }\n");
    EXPECT_TRUE(HasGlobal(constructed, kEntries[0]));
    EXPECT_FALSE(HasGlobal(constructed, kEntries[1]));
}

TEST_F(EndOfUnitTest, AnUnreachedInlineFunctionGetsNoCode) {
    TargetImage alone = Image("int main() { return 0; }\n");
    TargetImage withInline =
        Image("inline int unused(int x) { return x * x + 1; }\n"
              "struct S { int m() { return 2; } };\n"
              "int main() { return 0; }\n");
    EXPECT_EQ(withInline.code.size(), alone.code.size());
    TargetImage reached = Image("inline int used(int x) { return x * x + 1; }\n"
                                "int main() { return used(2); }\n");
    EXPECT_GT(reached.code.size(), alone.code.size());
}

// A slot whose function the unit only declares becomes an external reference
// in the read-only image; a pure function nothing overrides leaves its word 0.
TEST_F(EndOfUnitTest, SlotWordsOfDeclaredAndPureFunctions) {
    TargetImage image = Image("struct A { virtual int f() = 0; virtual int g(); };\n"
                              "struct B : A { int f() { return 1; } };\n"
                              "A* make() { return new B; }\n"
                              "int main() { return make()->f(); }\n");
    int slotReferences = 0;
    for (const TargetExternalReference& r : image.references) {
        TargetSection section;
        uint32_t offset = 0;
        ASSERT_TRUE(LocateImageField(image, r.imagePosition, section, offset));
        if (section != TargetSection::ReadOnly) continue;
        uint32_t index = ImageFieldValue(image, r.imagePosition) & 0x7FFFFFFFu;
        EXPECT_EQ(index >> 31, 0u) << "slot words are absolute";
        std::string name = TransExterSymbolNameToReadable(image.externals.at(index - 1).name.c_str());
        EXPECT_NE(name.find("A::g"), std::string::npos) << name;
        ++slotReferences;
    }
    // g is in A's table and in B's.
    EXPECT_EQ(slotReferences, 2);
    // Only B's f slot is bound to code; A's f slot, pure, has neither
    // relocation nor reference.
    int codeSlots = 0;
    for (const TargetRelocation& r : image.relocations) {
        TargetSection section;
        uint32_t offset = 0;
        ASSERT_TRUE(LocateImageField(image, r.imagePosition, section, offset));
        if (section == TargetSection::ReadOnly && r.section == 1) ++codeSlots;
    }
    EXPECT_EQ(codeSlots, 1);
}

}  // namespace
}  // namespace compiletest
