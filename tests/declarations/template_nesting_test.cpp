// Template argument lists nested deep inside each other: closed, closed by ">>"
// (a shift, which leaves them open) and never closed. Each nested list is read
// by both the type-id and the expression reading of its argument; the results
// and reports must be those of reading it once.
#include "unit_fixture.h"

namespace units {
namespace {

class TemplateNestingTest : public UnitTest {};

constexpr int Depth = 30;
const char* const Templates = "template<class T> struct A{}; template<class T, int N> struct B{ T t[N]; }; ";

// `Depth` lists opened, every third one of B with the value argument 2 > 1 in
// parentheses; `close` is appended after each argument (nothing: left open).
std::string Nested(const std::string& close) {
    std::string text = Templates;
    for (int i = 0; i < Depth; ++i) text += i % 3 == 2 ? "B<" : "A<";
    text += "int";
    for (int i = Depth; i-- > 0 && !close.empty();) text += i % 3 == 2 ? ", (2 > 1)" + close : close;
    return text + " x;";
}

// The declaration of x as the tree prints it.
std::string NestedDeclaration() {
    std::string type = "int";
    for (int i = Depth; i-- > 0;) type = i % 3 == 2 ? "B<" + type + ",0x01>" : "A<" + type + ">";
    return type + " x;";
}

TEST_F(TemplateNestingTest, DeeplyNestedListsAreReadOnce) {
    const std::string misplacedA = "1:" + std::to_string(std::strlen(Templates)) +
                                   " 1: 'A'不应该出现在此处。";
    struct Case {
        std::string text;
        std::vector<std::string> reports;
        size_t instances;  // records in the global space besides A and B, x
    } cases[] = {
        {Nested(" >"), {}, Depth},
        {Nested(">>"), {misplacedA}, 0},  // ">>" shifts: no list is closed
        {Nested(""), {misplacedA}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Compile(c.text), ParseParsed);
        EXPECT_EQ(Reports(), c.reports);
        std::vector<std::string> tree = Tree();
        ASSERT_GE(tree.size(), 2u);
        EXPECT_EQ(tree[0], "void A;");
        EXPECT_EQ(tree[1], "void B;");
        bool declared = c.instances > 0;
        EXPECT_EQ(tree.size(), 2 + c.instances + (declared ? 1 : 0));
        if (declared) {
            EXPECT_EQ(tree.back(), NestedDeclaration());
        }
    }
}

}  // namespace
}  // namespace units
