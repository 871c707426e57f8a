// What a function body's record holds before its code is made (inline
// functions nothing reached keep it): parameter offsets with the hidden
// arguments, the words of the frame, the order of the statement list; the
// refusals; bodies dropped once the compile has errors.
#include <string>
#include <utility>
#include <vector>

#include "codegen/assembler.h"
#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "function_fixture.h"
#include "parser/statements/statement_services.h"

namespace functest {
namespace {

class FunctionBodyTest : public FunctionTest {
protected:
    // The parameter records of a function as "name@offset", in order.
    std::vector<std::string> Parameters(const std::string& function) {
        std::vector<std::string> out;
        for (const SymbolRecord& r : Function(function).children)
            if (r.kind == SymVariable && r.address >= 0)
                out.push_back(r.name + "@" + std::to_string(r.address));
        return out;
    }
    const FunctionBodyRecord& Waiting(const std::string& function) {
        SymbolRecord& f = Function(function);
        EXPECT_TRUE(f.pendingBody) << function << " does not wait";
        EXPECT_EQ(f.address, -1) << function;
        static const FunctionBodyRecord none;
        return f.pendingBody ? *f.pendingBody : none;
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (const units::Delivered& d : units::Delivery) codes.push_back(d.code);
        return codes;
    }
};

TEST_F(FunctionBodyTest, ParametersFollowTheHiddenArgumentsAndPoppedBytesCountThemAll) {
    struct Case {
        const char* unit;
        const char* function;
        std::vector<std::string> parameters;
        int32_t poppedBytes;
    };
    const Case cases[] = {
        {"inline void f(int a, char b) {}", "f", {"a@8", "b@12"}, -1},
        {"inline void _stdcall f(int a, char b) {}", "f", {"a@8", "b@12"}, 8},
        {"struct Six { short a, b, c; }; inline void f(Six s, int n) {}", "f", {"s@8", "n@16"}, -1},
        {"inline void f(int a, ...) {}", "f", {"a@8"}, -1},
        // A class result comes back through the hidden pointer at 8.
        {"struct S { int x; }; inline S f(int a) { S s; return s; }", "f", {"a@12"}, -1},
        {"struct S { int x; }; inline S _stdcall f(int a) { S s; return s; }", "f", {"a@12"}, 8},
        // The postfix marker has no record but its word is popped.
        {"struct C { int v; C _stdcall operator++(int) { return *this; } };", "C::++", {}, 8},
        {"struct C { int v; int _stdcall operator++(int) { return v; } };", "C::++", {}, 4},
        {"struct C { int v; int _stdcall operator--(int n) { return n; } };", "C::--", {"n@8"}, 4},
        {"struct C { int v; }; inline int _stdcall operator--(C& c, int) { return 0; }", "--",
         {"c@8"}, 8},
        // The VirtualBaseFlag comes first in a class with virtual bases.
        {"struct V { int v; }; struct K : virtual V { _stdcall K(int a) {} };", "K::K", {"a@12"}, 8},
        {"struct V { int v; }; struct K : virtual V { ~K() {} };", "K::~K", {}, -1},
    };
    for (const Case& c : cases) {
        units::ResetAsTheDriverDoes();
        CompileUnit(c.unit);
        EXPECT_EQ(Parameters(c.function), c.parameters) << c.unit;
        EXPECT_EQ(Waiting(c.function).poppedBytes, c.poppedBytes) << c.unit;
    }
}

TEST_F(FunctionBodyTest, FrameWordsOfTheRecord) {
    for (uint8_t debug : {0, 1}) {
        units::ResetAsTheDriverDoes();
        DebugInfoSwitch = debug;
        CompileUnit(
            "struct K { int a, b; ~K() {} static int s() { return 1; } int m() { return a; } };"
            "inline void f() { int a; char b; { int c; } { double d; } }");
        // Sibling blocks share bytes; the reserved word comes first with debug information.
        EXPECT_EQ(Waiting("f").frameSize, 16u + 4u * debug);
        const FunctionBodyRecord& destructor = Waiting("K::~K");
        EXPECT_EQ(destructor.epilogueKind, uint32_t(EpilogueDestructor));
        EXPECT_EQ(destructor.classSize, 8u);
        EXPECT_EQ(destructor.hasThis, 1);
        EXPECT_EQ(Waiting("K::s").hasThis, 0);
        EXPECT_EQ(Waiting("K::m").hasThis, 1);
        EXPECT_EQ(Waiting("K::m").epilogueKind, uint32_t(EpilogueReturn));
        EXPECT_EQ(Waiting("f").keepReturnValue, 0);
    }
    DebugInfoSwitch = 0;
}

TEST_F(FunctionBodyTest, ObjectsAreDestroyedLastFirstBeforeTheExitLabel) {
    CompileUnit("struct D { int v; ~D() {} }; inline void f() { D a; D b; }");
    const FunctionBodyRecord& body = Waiting("f");
    std::vector<uint32_t> kinds;
    for (const ExprNode& n : body.statements) kinds.push_back(n.kind);
    ASSERT_GE(kinds.size(), 5u);
    const std::vector<uint32_t> tail(kinds.end() - 5, kinds.end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{StmtLabel, StmtDestructionMarker, StmtLabel,
                                           StmtDestructionMarker, StmtLabel}));
    const ExprNode& second = body.statements[kinds.size() - 4];
    const ExprNode& first = body.statements[kinds.size() - 2];
    EXPECT_GT(second.count.word, first.count.word);  // b's event came after a's
    EXPECT_FALSE(second.children.empty());           // the destructor call of b
    EXPECT_EQ(body.keepReturnValue, 1);
}

TEST_F(FunctionBodyTest, ConstructorsBuildTheirPartsWithOrWithoutAList) {
    CompileUnit("struct M { int v; M() { v = 1; } M(int a) { v = a; } };"
                "struct K { M m; int n; K() {} K(int a) : n(a), m(a) {} };");
    SymbolRecord& plain = Function("K::K");
    std::vector<SymbolRecord*> constructors;
    for (SymbolRecord& r : plain.parent->children)
        if (r.name == "K") constructors.push_back(&r);
    ASSERT_EQ(constructors.size(), 2u);
    SymbolRecord* memberDefault = &Function("M::M");
    SymbolRecord* memberFromInt = memberDefault;
    for (SymbolRecord& r : memberDefault->parent->children)
        if (r.name == "M" && &r != memberDefault) memberFromInt = &r;
    const std::pair<SymbolRecord*, SymbolRecord*> expected[] = {
        {constructors[0], memberDefault}, {constructors[1], memberFromInt}};
    for (auto [constructor, member] : expected) {
        ASSERT_TRUE(constructor->pendingBody);
        std::vector<SymbolRecord*> callees;
        CollectCalledFunctions(constructor->pendingBody->statements, callees);
        EXPECT_NE(std::find(callees.begin(), callees.end(), member), callees.end());
    }
}

TEST_F(FunctionBodyTest, ParametersOfUndefinedOrAbstractClassesAreRefusedOneByOne) {
    ParseUnit("class U; struct A { virtual void g() = 0; };"
              "void f(U a, int b, U c) {} void h(A a) {}");
    EXPECT_EQ(Codes(), (std::vector<int32_t>{165, 165, 71}));
    EXPECT_EQ(Parameters("f"), std::vector<std::string>{"b@8"});
    EXPECT_EQ(units::Delivery[0].columns[0], -1);
    // Bodies after errors are analysed but get no code.
    EXPECT_FALSE(Function("f").pendingBody);
    EXPECT_EQ(Function("f").address, -1);
    EXPECT_EQ(CurrentCompile.CodePosition, 0u);
}

TEST_F(FunctionBodyTest, BodiesAfterAnErrorLeaveNoCodeRelocationsOrLineRecords) {
    DebugInfoSwitch = 1;
    ASSERT_EQ(ParseUnit("struct B { virtual ~B() {} }; int g; int first() { return g; }"),
              ParseParsed);
    ASSERT_TRUE(units::Delivery.empty());
    const uint32_t code = CurrentCompile.CodePosition;
    const size_t relocations = RelocationRecords.size(), lines = LineRecords.size();
    EXPECT_GT(code, 0u);
    EXPECT_GT(lines, 0u);
    // The implicit destructor of D overrides a virtual one and is reached at
    // once, but it is made after the error.
    ParseUnit("int broken() { return missing; }"
              "int later() { return g; }"
              "struct M { ~M() {} }; struct D : B { M m; };");
    EXPECT_EQ(Codes().size(), 1u);
    EXPECT_EQ(CurrentCompile.CodePosition, code);
    EXPECT_EQ(RelocationRecords.size(), relocations);
    EXPECT_EQ(LineRecords.size(), lines);
    for (const char* name : {"broken", "later", "D::~D"}) {
        EXPECT_FALSE(Function(name).pendingBody) << name;
        EXPECT_EQ(Function(name).address, -1) << name;
    }
    DebugInfoSwitch = 0;
}

TEST_F(FunctionBodyTest, ABodyCutOffByTheEndOfInputEndsTheUnitSilently) {
    EXPECT_EQ(ParseUnit("void f() { int a;"), ParseEnd);
    EXPECT_TRUE(units::Delivery.empty());
    EXPECT_EQ(CurrentCompile.CodePosition, 0u);
}

TEST_F(FunctionBodyTest, SavedBodiesAreParsedWhenFirstReached) {
    CompileUnit("template <class T> struct W { T get() { return missing; } };"
                "int quiet() { W<int> w; return 0; }");
    ParseUnit("int loud() { W<int> w; return w.get(); }");
    ASSERT_EQ(Codes().size(), 1u);
}

// Reaching keeps its functions on a work list: a chain of any length is
// reached in order without exhausting the stack. The chain is built as the
// body compiler leaves waiting bodies: each refers to the next function.
TEST_F(FunctionBodyTest, ALongChainOfFunctionsIsReachedInOrder) {
    constexpr size_t Length = 100000;
    std::vector<SymbolRecord*> chain;
    for (size_t i = 0; i < Length; ++i) {
        SymbolRecord& f = AppendChildRecord(GlobalSpace, SymVariable, "f" + std::to_string(i));
        f.type = MakeFundamentalType(KindVoid);
        f.type.modifiers.emplace_back(ModFunction, CallCdecl);
        f.flags = FlagInline;
        f.address = -1;
        NewFunctionBodyRecord(f.pendingBody);
        chain.push_back(&f);
    }
    for (size_t i = 0; i + 1 < Length; ++i) {
        ExprNode next;
        next.kind = NodeExpression;
        next.valueClass = ValueNamed;
        next.value.symbol = chain[i + 1];
        next.type = chain[i + 1]->type;
        chain[i]->pendingBody->statements.push_back(std::move(next));
    }
    EXPECT_EQ(CompileFunctionOnDemand(chain[0]), 0);
    EXPECT_EQ(chain[0]->address, 0);
    for (size_t i = 1; i < Length; ++i) {
        ASSERT_GT(chain[i]->address, chain[i - 1]->address) << i;
        ASSERT_FALSE(chain[i]->pendingBody) << i;
    }
    EXPECT_TRUE(units::Delivery.empty());
}

}  // namespace
}  // namespace functest
