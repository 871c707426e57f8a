// Functions made of statement trees run on the emulator: the switch's
// dispatch with dense and sparse cases and fall-through, nested loops left by
// break and continue, goto in both directions, returns from nested scopes in
// functions that keep their value on the stack, the guards, element loops
// and zero fill. Conditions are variables; stores of string literals into
// char arrays mark which statements ran.
#include <gtest/gtest.h>

#include "core/compile_state.h"
#include "core/type_queries.h"
#include "statement_harness.h"
#include "tree_builders.h"

namespace {

using namespace stmttest;

// The marks: two bytes each, so that a store of one letter and its NUL fits.
constexpr const char* Marks =
    "struct Marks { char a[2]; char b[2]; char c[2]; char d[2]; char e[2]; char f[2]; "
    "char g[2]; char h[2]; } r;";
constexpr uint32_t MarkBytes = 16;

// The letters stored into the marks a to h, '.' for a mark left zero.
std::string Letters(const std::string& marks) {
    std::string out;
    for (size_t i = 0; i < marks.size(); i += 2) out += marks[i] ? marks[i] : '.';
    return out;
}

class StatementRunTest : public StatementTest {
protected:
    ExprNode Mark(char mark, char letter) {
        return Store(Parse(std::string("r.") + mark), std::string(1, letter));
    }
    std::string MarksAfter() { return Letters(Bytes("r", MarkBytes)); }
    // if (flag) { flag = 0; mark; goto label; }
    ExprNode ClearedOnce(const char* flag, char mark, uint32_t label) {
        return If(Parse(flag), Block({Store(Parse(flag), ""), Mark(mark, char(mark - 'a' + 'A')),
                                      Jump(label)}));
    }
    // The value came back in EAX or, for float and double, in ST0.
    static void ExpectReturned(const FunctionRun& run, const TypeDesc& type, double value) {
        if (GetBasicTypeCode(type) == KindInt) {
            EXPECT_EQ(run.run.eax, uint32_t(value));
        } else {
            EXPECT_TRUE(run.run.hasFloat);
            EXPECT_EQ(run.run.floatTop, value);
        }
    }
};

// switch (sel) { case 1: a; case 2: b; break; case 3: return 30;
//                case 100: c; default: d; }  return 7;
TEST_F(StatementRunTest, SwitchDispatchesDenseAndSparseCasesAndFallsThrough) {
    Declare(Marks);
    Parameter("int sel", 0);
    for (bool withDefault : {true, false}) {
        uint32_t exit = FreshLabel(), end = FreshLabel(), c1 = FreshLabel(), c2 = FreshLabel(),
                 c3 = FreshLabel(), c100 = FreshLabel(), other = FreshLabel();
        ExprNode body = Block({Label(c1), Mark('a', 'A'), Label(c2), Mark('b', 'B'), Jump(end),
                               Label(c3), Return(Parse("30"), exit), Label(c100), Mark('c', 'C'),
                               Label(other), Mark('d', 'D')});
        ExprNode selector = Statement(StmtSwitch);
        selector.children.push_back(Parse("sel"));
        selector.children.push_back(std::move(body));
        selector.children.push_back(Label(end));
        selector.caseTable = {{0, withDefault ? other : 0u}, {1, c1}, {2, c2}, {3, c3}, {100, c100}};
        std::vector<ExprNode> function;
        function.push_back(std::move(selector));
        function.push_back(Return(Parse("7"), exit));
        function.push_back(Label(exit));
        struct Case {
            int32_t sel;
            const char* marks;
            const char* marksWithoutDefault;
            uint32_t result;
        } cases[] = {
            {1, "AB......", "AB......", 7},  {2, ".B......", ".B......", 7},
            {3, "........", "........", 30}, {100, "..CD....", "..CD....", 7},
            {5, "...D....", "........", 7},  {0, "...D....", "........", 7},
            {-1, "...D....", "........", 7},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.sel) + (withDefault ? " with default" : " without"));
            FunctionRun run = RunBody(function, BodyShape(), {uint32_t(c.sel)});
            ExpectCallerStateKept(run, 4);
            EXPECT_EQ(run.run.eax, c.result);
            EXPECT_EQ(MarksAfter(), withDefault ? c.marks : c.marksWithoutDefault);
        }
    }
}

// while (go) {
//     for (; inner; ) { if (skip) { skip = 0; a; continue; } b; break; }
//     do { if (again) { again = 0; c; continue; } d; break; } while (one);
//     go = 0; e; continue;
// }
// first: if (first) { first = 0; f; goto first; }
// { g; goto out (destroying an object: h); never; } out: return 5;
TEST_F(StatementRunTest, NestedLoopsBreakAndContinueAndGotoGoesBothWays) {
    Declare(Marks);
    Declare("char go = 1; char inner = 1; char skip = 1; char again = 1; char one = 1; "
            "char first = 1; char never[2];");
    uint32_t exit = FreshLabel();
    uint32_t whileTop = FreshLabel(), whileEnd = FreshLabel();
    uint32_t forNext = FreshLabel(), forEnd = FreshLabel();
    uint32_t doNext = FreshLabel(), doEnd = FreshLabel();
    uint32_t back = FreshLabel(), out = FreshLabel();

    ExprNode forLoop = Statement(StmtFor);
    forLoop.children = {Parse("inner"),
                        Block({ClearedOnce("skip", 'a', forNext), Mark('b', 'B'), Jump(forEnd)}),
                        Label(forNext), Empty(), Label(forEnd)};
    ExprNode doLoop = Statement(StmtDoWhile);
    doLoop.children = {Block({ClearedOnce("again", 'c', doNext), Mark('d', 'D'), Jump(doEnd)}),
                       Label(doNext), Parse("one"), Label(doEnd)};
    ExprNode whileLoop = Statement(StmtWhile);
    whileLoop.children.push_back(Label(whileTop));
    whileLoop.children.push_back(Parse("go"));
    whileLoop.children.push_back(Block({}));
    whileLoop.children[2].children.push_back(std::move(forLoop));
    whileLoop.children[2].children.push_back(std::move(doLoop));
    whileLoop.children[2].children.push_back(Store(Parse("go"), ""));
    whileLoop.children[2].children.push_back(Mark('e', 'E'));
    whileLoop.children[2].children.push_back(Jump(whileTop));
    whileLoop.children.push_back(Empty());
    whileLoop.children.push_back(Label(whileEnd));

    std::vector<ExprNode> function;
    function.push_back(std::move(whileLoop));
    function.push_back(Label(back));
    function.push_back(ClearedOnce("first", 'f', back));
    function.push_back(Block({}));
    function.back().children.push_back(Mark('g', 'G'));
    std::vector<ExprNode> destruction;
    destruction.push_back(Marker({}));
    destruction.back().children.push_back(Mark('h', 'H'));
    function.back().children.push_back(Jump(out, std::move(destruction)));
    function.back().children.push_back(Store(Parse("never"), "X"));
    function.push_back(Label(out));
    function.push_back(Return(Parse("5"), exit));
    function.push_back(Label(exit));

    FunctionRun run = RunBody(function);
    ExpectCallerStateKept(run);
    EXPECT_EQ(run.run.eax, 5u);
    EXPECT_EQ(MarksAfter(), "ABCDEFGH");
    EXPECT_EQ(Bytes("never", 2), std::string(2, '\0'));
    EXPECT_EQ(Bytes("go", 1), std::string(1, '\0'));
}

// int f(char* buf, int p, int q) {
//     A a;                           // marks a; its destructor marks f and clears buf
//     { B b;                         // marks b; its destructor marks e
//       if (p) return 11;            // into the destruction at the end of the block
//       if (q) goto out;             // the same label
//       c; }
//     out: ;
// }
// as the goto checks leave it: the return and the goto share the label in
// front of b's destruction, and a path falls off the end.
class KeptValueRunTest : public StatementRunTest {
protected:
    std::vector<ExprNode> Body(ExprNode returned) {
        uint32_t exit = FreshLabel(), endOfB = FreshLabel(), out = FreshLabel(),
                 endOfA = FreshLabel();
        std::vector<ExprNode> f;
        f.push_back(Mark('a', 'A'));
        ExprNode block = Block({});
        block.children.push_back(Mark('b', 'B'));
        block.children.push_back(If(Parse("p"), Return(std::move(returned), endOfB)));
        block.children.push_back(If(Parse("q"), Jump(endOfB)));
        block.children.push_back(Mark('c', 'C'));
        block.children.push_back(Label(endOfB));
        block.children.push_back(Marker({}));
        block.children.back().children.push_back(Mark('e', 'E'));
        f.push_back(std::move(block));
        f.push_back(Label(out));
        f.push_back(Label(endOfA));
        f.push_back(Marker({}));
        f.back().children.push_back(Mark('f', 'F'));
        // A destruction that needs EAX, ECX and EDI: 40 bytes cleared with STOSD.
        ExprNode clear = Statement(StmtZeroFill);
        clear.children.push_back(Parse("buf"));
        clear.value.u32 = 40;
        f.back().children.push_back(std::move(clear));
        f.push_back(Label(exit));
        return f;
    }
    void SetUp() override {
        StatementRunTest::SetUp();
        Declare(Marks);
        Declare("char big[40] = \"not yet cleared\"; double dv = 2.25; float fv = 1.5f; int iv = 11;");
        Parameter("char* buf", 0u);
        Parameter("int p", 0);
        Parameter("int q", 0);
    }
};

TEST_F(KeptValueRunTest, EveryPathIntoTheExitLabelReachesItAtTheSameDepth) {
    struct Case {
        const char* what;
        const char* value;
        TypeDesc type;
        double returned;
    } cases[] = {
        {"int", "iv", MakeFundamentalType(KindInt), 11},
        {"int constant", "11", MakeFundamentalType(KindInt), 11},
        {"double", "dv", MakeFundamentalType(KindDouble), 2.25},
        {"float", "fv", MakeFundamentalType(KindFloat), 1.5},
    };
    for (const Case& c : cases) {
        std::vector<ExprNode> body = Body(Parse(c.value));
        BodyShape shape;
        shape.returnType = c.type;
        shape.keepValueOnStack = 1;
        struct Path {
            uint32_t p, q;
            const char* marks;
            bool returns;
        } paths[] = {{1, 0, "AB..EF..", true}, {0, 1, "AB..EF..", false}, {0, 0, "ABC.EF..", false}};
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(c.what) + " p=" + std::to_string(path.p) + " q=" +
                         std::to_string(path.q));
            FunctionRun run = RunBody(body, shape, {AddressArgument("big"), path.p, path.q});
            ExpectCallerStateKept(run, 12);
            EXPECT_EQ(MarksAfter(), path.marks);
            EXPECT_EQ(Bytes("big", 4), std::string(4, '\0'));
            ExpectReturned(run, c.type, path.returns ? c.returned : 0);
        }
    }
}

// A return with clean-up of its own in a function that does not keep values:
// the value is pushed, the clean-up runs (clobbering EAX), the value comes back.
TEST_F(KeptValueRunTest, ReturnWithItsOwnCleanUpGetsItsValueBack) {
    struct Case {
        const char* value;
        TypeDesc type;
        double returned;
    } cases[] = {
        {"iv", MakeFundamentalType(KindInt), 11},
        {"dv", MakeFundamentalType(KindDouble), 2.25},
        {"fv", MakeFundamentalType(KindFloat), 1.5},
        {"1.5", MakeFundamentalType(KindDouble), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        uint32_t exit = FreshLabel();
        ExprNode clear = Statement(StmtZeroFill);
        clear.children.push_back(Parse("buf"));
        clear.value.u32 = 40;
        std::vector<ExprNode> cleanUp;
        cleanUp.push_back(Marker({}));
        cleanUp.back().children.push_back(std::move(clear));
        std::vector<ExprNode> body;
        body.push_back(Return(Parse(c.value), exit, std::move(cleanUp)));
        body.push_back(Label(exit));
        BodyShape shape;
        shape.returnType = c.type;
        FunctionRun run = RunBody(body, shape, {AddressArgument("big"), 0u, 0u});
        ExpectCallerStateKept(run, 12);
        EXPECT_EQ(Bytes("big", 4), std::string(4, '\0'));
        ExpectReturned(run, c.type, c.returned);
    }
}

// The destructor-list guard over a child far longer than a short jump reaches,
// and the run-once guard, with their bits set and clear.
TEST_F(StatementRunTest, GuardsRunTheirStatementsByTheirBit) {
    Declare(Marks);
    Declare("char big[200];");
    ExprNode destruction = Block({});
    for (int i = 0; i < 24; ++i)
        destruction.children.push_back(Store(Parse("big"), "0123456789ab"));
    destruction.children.push_back(Mark('a', 'A'));
    ExprNode guard = Statement(StmtDestructorGuard);
    guard.children.push_back(std::move(destruction));
    guard.value.u32 = 10;  // byte 1, bit 2
    ExprNode once = Statement(StmtStaticGuard);
    once.children.push_back(Mark('b', 'B'));
    once.value.u32 = 17;  // byte 2, bit 1
    std::vector<ExprNode> body;
    body.push_back(std::move(guard));
    body.push_back(std::move(once));
    for (uint8_t bits : {0x00, 0xFF}) {
        SCOPED_TRACE(int(bits));
        FunctionRun run = RunBody(body, BodyShape(), {}, {0, uint8_t(bits & 0x04), uint8_t(bits & 0x02)});
        ExpectCallerStateKept(run);
        EXPECT_EQ(MarksAfter(), bits ? "A......." : ".B......");
        EXPECT_EQ(GuardByte(2), 0x02) << "the run-once bit is set after its statements";
    }
}

// Loops over array elements: a constant count, a computed count (element
// sizes 1, a power of two and another), a zero count, and a single element.
TEST_F(StatementRunTest, ElementLoopsVisitEveryElement) {
    Declare("struct Two { char v[2]; } pairs[5]; struct Twelve { char v[12]; } dozens[4]; "
            "char ones[6] = \"xxxxx\";");
    Parameter("Two* twos", 0u);
    Parameter("Twelve* twelves", 0u);
    Parameter("char* singles", 0u);
    Parameter("int count", 0);
    struct Case {
        const char* pointer;
        const char* array;
        const char* letters;
        int32_t constantCount;  // -1: the count comes from the parameter
        uint32_t count;
    } cases[] = {
        {"twos", "pairs", "A", 3, 3},      {"twos", "pairs", "A", -1, 4},
        {"twos", "pairs", "A", -1, 0},     {"twos", "pairs", "A", 1, 1},
        {"twos", "pairs", "A", 0, 0},      {"twelves", "dozens", "ABCDEFGHIJK", -1, 3},
        {"twelves", "dozens", "ABCDEFGHIJK", 4, 4}, {"singles", "ones", "", -1, 3},
        {"singles", "ones", "", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.array) + " " + std::to_string(c.constantCount) + " " +
                     std::to_string(c.count));
        ExprNode loop = Statement(StmtElementLoop);
        loop.children.push_back(Parse(c.pointer));
        loop.children.push_back(Empty());
        if (c.constantCount >= 0)
            loop.children.push_back(trees::Node(ValueConstant, uint32_t(c.constantCount),
                                                MakeFundamentalType(KindUnsignedInt)));
        else
            loop.children.push_back(Parse("count"));
        loop.children.push_back(Store(trees::Node(ValuePlaceholder, 1, MakeFundamentalType(KindChar)),
                                      c.letters));
        std::vector<ExprNode> body;
        body.push_back(std::move(loop));
        FunctionRun run = RunBody(body, BodyShape(),
                                  {AddressArgument("pairs"), AddressArgument("dozens"),
                                   AddressArgument("ones"), c.count});
        ExpectCallerStateKept(run, 16);
        const SymbolRecord& array = Global(c.array);
        uint32_t all = SizeOfType(array.type, false);
        uint32_t stride = all / uint32_t(array.type.modifiers[0].argument.number);
        std::string expected = std::string(c.array) == "ones" ? std::string("xxxxx\0", 6) : std::string(all, '\0');
        for (uint32_t i = 0; i < c.count; ++i) {
            std::string element(c.letters);
            element.push_back('\0');
            expected.replace(i * stride, element.size(), element);
        }
        EXPECT_EQ(Bytes(c.array, all), expected);
    }
}

// Zero fill keeps the bits already initialised in its first byte and clears
// up to the end of the area, in the direct and in the string form.
TEST_F(StatementRunTest, ZeroFillClearsTheRestOfTheArea) {
    Declare("unsigned char area[48] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, "
            "255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, "
            "255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, "
            "255, 255};");
    Parameter("unsigned char* at", 0u);
    struct Case {
        uint32_t bits, end;
    } cases[] = {{3, 7}, {0, 7}, {8, 8}, {5, 1}, {0, 0}, {12, 45}, {0, 40}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, end " + std::to_string(c.end));
        ExprNode fill = Statement(StmtZeroFill);
        fill.children.push_back(Parse("at"));
        fill.value.u32 = c.end;
        fill.count.word = c.bits;
        std::vector<ExprNode> body;
        body.push_back(std::move(fill));
        FunctionRun run = RunBody(body, BodyShape(), {AddressArgument("area")});
        ExpectCallerStateKept(run, 4);
        std::string expected(48, '\xFF');
        uint32_t whole = c.bits / 8;
        for (uint32_t i = whole; i < std::max(c.end, whole); ++i) expected[i] = 0;
        if (c.bits & 7) expected[whole] = char(0xFF >> (8 - (c.bits & 7)));
        EXPECT_EQ(Bytes("area", 48), expected);
    }
}

// int f(int x, int y) {
//     if (x < 0) return -1;
//     else if (x == 0) { if (y > 10 && y < 20) return 100; return 0; }
//     switch (x % 4) { case 0: return x / 4; case 1: case 2: return x * 2 + y; }
//     return x - y;
// }
TEST_F(StatementRunTest, ConditionsAndValuesComputedByOperators) {
    Parameter("int x", 0);
    Parameter("int y", 0);
    uint32_t exit = FreshLabel(), end = FreshLabel(), c0 = FreshLabel(), c1 = FreshLabel(),
             c2 = FreshLabel();
    ExprNode choice = Statement(StmtSwitch);
    choice.children = {Parse("x % 4"),
                       Block({Label(c0), Return(Parse("x / 4"), exit), Label(c1), Label(c2),
                              Return(Parse("x * 2 + y"), exit)}),
                       Label(end)};
    choice.caseTable = {{0, 0}, {0, c0}, {1, c1}, {2, c2}};
    std::vector<ExprNode> body = {
        If(Parse("x < 0"), Return(Parse("-1"), exit),
           If(Parse("x == 0"), Block({If(Parse("y > 10 && y < 20"), Return(Parse("100"), exit)),
                                      Return(Parse("0"), exit)}))),
        std::move(choice), Return(Parse("x - y"), exit), Label(exit)};
    struct Case {
        int32_t x, y, result;
    } cases[] = {{-5, 0, -1}, {0, 15, 100}, {0, 10, 0}, {0, 20, 0}, {8, 1, 2},
                 {9, 1, 19},  {10, 3, 23},  {11, 4, 7}, {-1, 99, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        FunctionRun run = RunBody(body, BodyShape(), {uint32_t(c.x), uint32_t(c.y)});
        ExpectCallerStateKept(run, 8);
        EXPECT_EQ(int32_t(run.run.eax), c.result);
    }
}

// Comparison results and computed floating values returned from functions
// that keep them on the stack and from returns with clean-up of their own.
TEST_F(KeptValueRunTest, ComputedValuesComeBackFromEveryKindOfReturn) {
    struct Case {
        const char* value;
        TypeDesc type;
        double returned;  // p = 2, q = 1
    } cases[] = {
        {"p > q", MakeFundamentalType(KindBool), 1},
        {"p < q", MakeFundamentalType(KindBool), 0},
        {"dv * p", MakeFundamentalType(KindDouble), 4.5},
        {"fv + fv", MakeFundamentalType(KindFloat), 3},
        {"p * 100 + q", MakeFundamentalType(KindInt), 201},
    };
    for (const Case& c : cases) {
        for (uint8_t keep : {1, 0}) {
            SCOPED_TRACE(std::string(c.value) + (keep ? " kept" : " with clean-up"));
            std::vector<ExprNode> body;
            if (keep) {
                body = Body(Parse(c.value));
            } else {
                uint32_t exit = FreshLabel();
                body.push_back(Return(Parse(c.value), exit, {Marker({Mark('e', 'E')})}));
                body.push_back(Label(exit));
            }
            BodyShape shape;
            shape.returnType = c.type;
            shape.keepValueOnStack = keep;
            FunctionRun run = RunBody(body, shape, {AddressArgument("big"), 2u, 1u});
            ExpectCallerStateKept(run, 12);
            if (GetBasicTypeCode(c.type) == KindBool)
                EXPECT_EQ(run.run.eax & 0xFF, uint32_t(c.returned));
            else
                ExpectReturned(run, c.type, c.returned);
            EXPECT_EQ(Bytes("r", 10)[8], 'E');
        }
    }
}

}  // namespace
