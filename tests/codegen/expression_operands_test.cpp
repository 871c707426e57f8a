// Expressions that name or build values, compiled and run on the emulator.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>

#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "codegen/literal_pools.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "expression_harness.h"
#include "tree_builders.h"

namespace {

using codegentest::CodegenTest;
using codegentest::RunOutcome;
using Strings = std::vector<std::string>;

using trees::Node;
using trees::Pair;

// Builds a LocMemory location by hand; index 0 with scale 1 means no index register, so
// Memory(RegEBP, 0, 1, -4) is the dword at [EBP-4].
ValueLocation Memory(uint8_t base, uint8_t index, uint8_t scale, int32_t displacement) {
    return trees::Location(LocMemory, base, index, scale, displacement);
}

// Adds to the harness a way to run member accesses through base classes with the conversion
// already reduced to a fixed offset. The rewritten trees point into subObjects_, so they must not
// outlive the fixture.
class OperandRun : public CodegenTest {
protected:
    // Conversions of an object to one of its direct bases, replaced by a member
    // selection of the base sub-object at its offset in the complete object
    // (conversions are generated elsewhere; here only the addressing is run).
    void ResolveBaseConversions(ExprNode& node) {
        // Children first: in a chain of conversions the inner one is already a member selection
        // when the outer one is looked at. That selection carries the base's type, so the class
        // lookup on the child below still works.
        for (ExprNode& child : node.children) ResolveBaseConversions(child);
        if (node.valueClass != ValueOperator || node.value.u32 != OpCast || node.children.size() != 1)
            return;
        SymbolRecord* base = GetClassOfType(node.type);
        SymbolRecord* derived = GetClassOfType(node.children[0].type);
        // A cast with a non-class type on either side is no base conversion and stays as the
        // parser built it.
        if (!base || !derived) return;
        // -1 stands for "not a base"; 0 cannot, since the first base really lies at offset 0 (A in
        // D).
        int32_t offset = -1;
        // Virtual entries are skipped here because their offsetOrVirtualIndex is not a plain
        // offset. Their place in the complete object comes from virtualBaseMap below, which also
        // wins when both lookups succeed.
        for (const BaseEntry& entry : derived->bases)
            if (entry.baseClass == base && !entry.isVirtual) offset = int32_t(entry.offsetOrVirtualIndex);
        auto placed = derived->virtualBaseMap.find(base);
        if (placed != derived->virtualBaseMap.end()) offset = int32_t(placed->second.offset);
        if (offset < 0) return;
        // The tree keeps the address of this record, so the container must not move its elements.
        // A deque's emplace_back leaves references to the existing ones valid, where a vector
        // could reallocate.
        SymbolRecord& subObject = subObjects_.emplace_back();
        subObject.kind = SymVariable;
        subObject.parent = derived;
        subObject.address = offset;
        subObject.type = node.type;
        ExprNode member = Node(ValueNamed, 0, node.type);
        member.value.symbol = &subObject;
        // The operand is moved out before node is overwritten, because node owns it through its
        // children.
        ExprNode object = std::move(node.children[0]);
        node = Pair(ValueMemberSelection, std::move(object), std::move(member));
        // The selection takes the base's type, so an enclosing conversion or member access sees
        // the base class and not the derived one.
        node.type = subObject.type;
    }
    RunOutcome RunThroughBases(const std::string& expression) {
        ExprNode tree = Parse(expression);
        ResolveBaseConversions(tree);
        return RunTree(tree);
    }
    // Locals d and e of classes with non-virtual bases, w of one with a virtual
    // base; word i of every object holds 100 + i.
    void DeclareObjectsWithBases() {
        Declare("struct A { int a; }; struct B { int b; }; struct D : A, B { int d; };"
                "struct E : D { int e; }; struct V : virtual A { int v; };");
        // One array serves all three objects, as Local cuts the bytes to each object's size. A
        // value read back names its offset: 104 can only come from byte 16. The fill also
        // overwrites w's table pointer, so code that follows the table needs
        // StoreTablePointers("w") afterwards.
        std::array<int32_t, 8> words;
        for (int i = 0; i < 8; ++i) words[i] = 100 + i;
        Local("D d", words);
        Local("E e", words);
        Local("V w", words);
    }
    std::deque<SymbolRecord> subObjects_;
};

TEST_F(OperandRun, ConstantsKeepTheWidthOfTheirType) {
    const struct {
        const char* text;
        int32_t value;
    } rows[] = {{"42", 42}, {"-7", -7}, {"'A'", 'A'}, {"true", 1}, {"0x7FFFFFFF", 0x7FFFFFFF}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.generated) << row.text;
        // A constant is described by its location alone, with no instruction; even -7 arrives
        // folded, or the code list would not be empty.
        EXPECT_EQ(r.where.kind, LocAddress);
        EXPECT_TRUE(r.code.empty());
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
    RunOutcome d = Run("2.5");
    EXPECT_EQ(d.Double(), 2.5);
    RunOutcome c = Run("'A'");
    EXPECT_EQ(c.where.value.bits, uint64_t('A'));  // the bytes beyond the char are cleared
}

TEST_F(OperandRun, LocalsAndParametersLiveInTheFrame) {
    Local("int a", 3);
    Local("double d", 2.25);
    Local("char c", char(-5));
    Parameter("int p", 11);
    Parameter("short s", int32_t(-2));
    Parameter("double q", 0.125);
    const struct {
        const char* text;
        int32_t displacement;
    } rows[] = {{"a", -4}, {"d", -12}, {"c", -16}, {"p", 8}, {"s", 12}, {"q", 16}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.where.kind, LocMemory);
        EXPECT_EQ(r.where.base, RegEBP);
        EXPECT_EQ(r.where.value.i32, row.displacement) << row.text;
    }
    EXPECT_EQ(Run("a").Int(), 3);
    EXPECT_EQ(Run("d").Double(), 2.25);
    EXPECT_EQ(Run("c").Int(), -5);
    EXPECT_EQ(Run("p").Int(), 11);
    EXPECT_EQ(Run("s").Int(), -2);
    EXPECT_EQ(Run("q").Double(), 0.125);
}

TEST_F(OperandRun, GlobalsAndStaticsAreReachedThroughTheirSections) {
    Declare("int g = 40; double h = 1.25; int z; int n = -1;"
            "struct S { static int k; }; int S::k = 7;");
    Local("static int s = 5");
    Local("int shadow", 99);
    const struct {
        const char* text;
        int32_t value;
    } rows[] = {{"g", 40}, {"z", 0}, {"n", -1}, {"S::k", 7}, {"s", 5}, {"shadow", 99}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
    RunOutcome g = Run("g");
    EXPECT_EQ(g.where.kind, LocMemory);
    // No base register: the address is the target's section plus a displacement, unlike the
    // EBP-based locals.
    EXPECT_EQ(g.where.base, 0);
    EXPECT_EQ(g.where.target, Global("g").sectionWord.word);
    EXPECT_EQ(Run("s").where.target, Global("s").sectionWord.word);
    EXPECT_EQ(Run("h").Double(), 1.25);
}

TEST_F(OperandRun, FunctionsAreAddressConstants) {
    Declare("int f(int);");
    SymbolRecord& f = Global("f");
    ExprNode name = Node(ValueNamed, 0, f.type);
    name.value.symbol = &f;
    // The generator is called directly because f has no body to run; only the described location
    // matters here.
    InstrList code, post;
    ValueLocation where;
    uint32_t depth, result, used, offset = 0;
    ASSERT_TRUE(GenerateExpression(name, code, where, 0, depth, result, used, offset, EvalValue, 0,
                                   post, nullptr, nullptr));
    EXPECT_EQ(where.kind, LocAddress);
    EXPECT_EQ(where.value.u32, 0u);
    // While f has no address, the target is derived from its symbol record, cut to the 32 bits a
    // target holds, and the value stays 0.
    EXPECT_EQ(where.target, uint32_t(reinterpret_cast<uintptr_t>(&f)) + SymbolTargetBias);
    // Once the function has an address, the same tree must give that address as the value, and the
    // target no longer refers to the record.
    f.address = 0x120;
    ASSERT_TRUE(GenerateExpression(name, code, where, 0, depth, result, used, offset, EvalValue, 0,
                                   post, nullptr, nullptr));
    EXPECT_EQ(where.value.u32, 0x120u);
    EXPECT_EQ(where.target, 1u);
    EXPECT_EQ(code.head, nullptr);
}

TEST_F(OperandRun, StringLiteralsArePooledOnce) {
    RunOutcome first = Run("\"abc\"");
    ASSERT_TRUE(first.ran);
    EXPECT_EQ(first.where.target, StringLiteralArea);
    char bytes[4] = {};
    // Four bytes take in the terminating zero, which EXPECT_STREQ depends on. The read comes
    // before the next Run, because runner shows the most recently loaded program.
    ASSERT_TRUE(runner->Read(first.run.eax, bytes, 4));
    EXPECT_STREQ(bytes, "abc");
    RunOutcome second = Run("\"xy\"");
    ASSERT_TRUE(runner->Read(second.run.eax, bytes, 3));
    EXPECT_STREQ(bytes, "xy");
    // A repeated literal gets the address of its first copy instead of a new one.
    EXPECT_EQ(Run("\"abc\"").run.eax, first.run.eax);
    // "abc" and its terminator fill bytes 0 to 3 of the area, so the next literal starts at 4.
    EXPECT_EQ(second.where.value.u32, 4u);
}

TEST_F(OperandRun, MembersAddTheirOffsetsToTheObjectsAddress) {
    Declare("struct S { int x; int y; char c; }; struct P { int a; S s; };"
            "S gs = {1, 2, 'q'}; P gp = {5, {6, 7, 'r'}};");
    // Three words cover the 12 bytes of S. The char is the low byte of the third word, so 'z'
    // lands at offset 8 in little-endian order.
    Local("S ls", std::array<int32_t, 3>{10, 20, 'z'});
    const struct {
        const char* text;
        int32_t value;
    } rows[] = {{"gs.x", 1}, {"gs.y", 2}, {"gs.c", 'q'}, {"gp.a", 5}, {"gp.s.y", 7},
                {"gp.s.c", 'r'}, {"ls.x", 10}, {"ls.y", 20}, {"ls.c", 'z'}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        EXPECT_TRUE(r.code.empty()) << row.text;
        EXPECT_EQ(r.Int(), row.value) << row.text;
    }
    RunOutcome nested = Run("gp.s.y");
    EXPECT_EQ(nested.where.kind, LocMemory);
    // s lies 4 bytes into P and y 4 bytes into S, so the two offsets fold into one displacement of
    // 8.
    EXPECT_EQ(nested.where.value.i32, Global("gp").address + 8);
    RunOutcome local = Run("ls.y");
    EXPECT_EQ(local.where.base, RegEBP);
    // ls is the only local and takes 12 bytes, so it starts at EBP-12.
    EXPECT_EQ(local.where.value.i32, -12 + 4);
}

TEST_F(OperandRun, MembersThroughSingleMultipleAndVirtualBases) {
    DeclareObjectsWithBases();
    const char* texts[] = {"d.a", "d.b", "d.d", "e.a", "e.b", "e.d", "e.e", "w.v", "w.a"};
    for (const char* text : texts) {
        ExprNode tree = Parse(text);
        ResolveBaseConversions(tree);
        // The expected word: the member's offset within the whole object.
        std::string object(text, 1), member(text + 2);
        RunOutcome r = RunThroughBases(text);
        ASSERT_TRUE(r.ran) << text;
        ASSERT_EQ(r.where.kind, LocMemory) << text;
        // Both numbers are EBP displacements, so their difference is the member's offset within
        // the object.
        int32_t offset = r.where.value.i32 - Global(object).address;
        EXPECT_EQ(r.Int(), 100 + offset / 4) << text;
        EXPECT_TRUE(r.code.empty()) << text;
    }
    // The loop only shows that value and offset agree with each other; these checks pin the
    // offsets themselves. B follows the 4 bytes of A in D.
    EXPECT_EQ(RunThroughBases("d.b").where.value.i32 - Global("d").address, 4);
    int32_t virtualA = VirtualBaseOffset("V", "A");
    EXPECT_EQ(RunThroughBases("w.a").where.value.i32 - Global("w").address, virtualA);
}

TEST_F(OperandRun, MembersThroughBasesRunTheParsersTrees) {
    DeclareObjectsWithBases();
    // Needed after the declarations, since the 100 + i fill has overwritten w's table pointer and
    // the parser's own conversion to A reads the table at run time.
    StoreTablePointers("w");
    int32_t virtualA = VirtualBaseOffset("V", "A");
    const struct {
        const char* text;
        int32_t offset;  // of the member in the whole object
        bool code;       // reached through the virtual-base table
    } rows[] = {{"d.a", 0, false}, {"d.b", 4, false}, {"d.d", 8, false}, {"e.a", 0, false},
                {"e.b", 4, false}, {"e.d", 8, false}, {"e.e", 12, false}, {"w.v", 4, false},
                {"w.a", virtualA, true}};
    for (const auto& row : rows) {
        RunOutcome r = Run(row.text);
        ASSERT_TRUE(r.ran) << row.text;
        ASSERT_EQ(r.where.kind, LocMemory) << row.text;
        EXPECT_EQ(r.Int(), 100 + row.offset / 4) << row.text;
        // Only the virtual base costs instructions; the other offsets are known when the code is
        // generated and fold into the location.
        EXPECT_EQ(!r.code.empty(), row.code) << row.text;
    }
    // A store through the virtual base lands in the object's word at its offset.
    std::string word = "*(int*)((char*)&w + " + std::to_string(virtualA) + ")";
    // Store and load share one expression because locals are set to their initial bytes before
    // each run, so a store would not last into the next Run. The second line goes the other way,
    // raw write first and member read after, so a wrong offset cannot hide behind a matching pair.
    EXPECT_EQ(Run("(w.a = 55, " + word + ")").Int(), 55);
    EXPECT_EQ(Run("(" + word + " = 66, w.a)").Int(), 66);
}

// A diamond: L and R share the virtual base A; M reaches it through either.
class VirtualBaseMembers : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        Declare("struct A { int a; int b; }; struct L : virtual A { int l; virtual void g(); };"
                "struct R : virtual A { int r; }; struct M : L, R { int m; void f(); }; M gm;");
        StoreTablePointers("gm");
    }
    // Valid for direct, non-virtual bases only, such as R in M: for a virtual one the field holds
    // no offset. Gives -1 when the class is not a direct base.
    int32_t OffsetOf(const char* cls, const char* base) {
        for (const BaseEntry& e : FindChildByName(GlobalSpace, cls)->bases)
            if (e.baseClass == FindChildByName(GlobalSpace, base)) return int32_t(e.offsetOrVirtualIndex);
        return -1;
    }
    int32_t VirtualA() { return VirtualBaseOffset("M", "A"); }
};

TEST_F(VirtualBaseMembers, ReadAndWrittenThroughObjectsAndPointers) {
    Local("M* pm", 0);
    Local("R* pr", 0);
    Local("int k", 0);
    // An address is known only after a program has been loaded, so this run exists to make
    // AddressOf(gm) answer. The pointers are declared as null first and get their real values
    // below.
    RunTree(Parse("pm"));
    SetValue(Global("pm"), AddressOf(Global("gm")));
    // pr must point at the R part inside gm, so the adjustment that a conversion from M* to R*
    // would make is added by hand.
    SetValue(Global("pr"), AddressOf(Global("gm")) + OffsetOf("M", "R"));
    // b is the second int of A, hence 4 bytes past the start of the virtual base.
    int32_t b = VirtualA() + 4;
    // Each form writes the virtual base's second member and reads the word back.
    for (const char* target : {"gm.b", "pm->b", "pr->b", "((L*)pm)->b", "((L&)gm).b",
                               "(*pm).b", "((A&)*pr).b", "pm[k].b"}) {
        RunOutcome r = Run(std::string("(") + target + " = 77, *(int*)((char*)&gm + " +
                           std::to_string(b) + "))");
        ASSERT_TRUE(r.ran) << target;
        EXPECT_EQ(r.Int(), 77) << target;
        EXPECT_EQ(Run(std::string("(*(int*)((char*)&gm + ") + std::to_string(b) + ") = 88, " +
                      target + ")")
                      .Int(),
                  88)
            << target;
    }
    EXPECT_EQ(Run("(char*)&gm.a - (char*)&gm").Int(), VirtualA());
    // Going through R must end at the same A as going through M, since the diamond holds a single
    // shared copy.
    EXPECT_EQ(Run("(char*)&pr->a - (char*)&gm").Int(), VirtualA());
}

TEST_F(VirtualBaseMembers, ThisReachesTheVirtualBaseAndKeepsEbx) {
    EnterMemberFunction("M", "gm");
    uint32_t b = uint32_t(VirtualA() + 4);
    for (const char* member : {"this->b", "((R*)this)->b", "(*this).b", "((A*)this)->b"}) {
        // EBX still holds this after the conversion.
        RunOutcome r = Run("(" + std::string(member) + " = 9, (int)this)");
        ASSERT_TRUE(r.ran) << member;
        EXPECT_EQ(r.run.eax, AddressOf(Global("gm"))) << member;
        EXPECT_EQ(VariableWord(Global("gm"), b), 9u) << member;
    }
    EXPECT_EQ(Run("(char*)&this->a - (char*)this").Int(), VirtualA());
}

TEST_F(OperandRun, UnqualifiedMembersOfAVirtualBaseInAMemberFunction) {
    Declare("struct P { int p; }; struct Q : virtual P { int q; void f(); }; Q gq;");
    StoreTablePointers("gq");
    EnterMemberFunction("Q", "gq");
    int32_t p = VirtualBaseOffset("Q", "P");
    // p = 5 and q = 6 give 5 + 60 = 65, while exchanged members would give 56.
    RunOutcome r = Run("(p = 5, q = 6, p + q * 10)");
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Int(), 65);
    EXPECT_EQ(VariableWord(Global("gq"), uint32_t(p)), 5u);
}

TEST_F(OperandRun, MembersThroughThisUseEbxAndKeepIt) {
    Declare("struct S { int x; int y; void f(); }; S s = {3, 4};");
    EnterMemberFunction("S", "s");
    RunOutcome y = Run("y");
    ASSERT_TRUE(y.ran);
    EXPECT_EQ(y.Int(), 4);
    EXPECT_EQ(y.where.base, RegEBX);
    EXPECT_EQ(y.where.value.i32, 4);
    EXPECT_EQ(Run("x").Int(), 3);
    RunOutcome self = Run("this");
    // this needs no load: its location is EBX itself, and the run's wrapper brings the value to
    // EAX.
    EXPECT_EQ(self.where.kind, LocRegister);
    EXPECT_EQ(self.where.base, RegEBX);
    EXPECT_TRUE(self.code.empty());
    EXPECT_EQ(self.run.eax, AddressOf(Global("s")));
}

TEST_F(OperandRun, CommaRunsTheLeftAsAStatementAndYieldsTheRight) {
    Local("int a", 3);
    Local("double d", 0.5);
    RunOutcome r = Run("a, d");
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Double(), 0.5);
    // The comma groups to the left, so both variables are evaluated as statements and only the
    // constant 8 is the result.
    EXPECT_EQ(Run("d, a, 8").Int(), 8);
}

TEST_F(OperandRun, TemporariesRaiseTheOffsetAndTheFrame) {
    Declare("struct Six { short s[3]; };");
    Local("int a", 1);
    ExprNode temporary = Node(ValueTemporary, 0, MakeRecordType(FindChildByName(GlobalSpace, "Six")));
    temporary.count.word = 1;
    // Construction: a statement on the temporary itself; destruction: loading
    // the address held in a slot, which shows where it lands.
    ExprNode construct = Node(ValuePlaceholder, 1);
    // The 8 is an EBP displacement, which is why the load in the post-code reads [EBP+8].
    ExprNode destroy = Node(ValueArgumentObject, 8);
    temporary.children.push_back(construct);
    temporary.children.push_back(destroy);
    RunOutcome r = RunTree(temporary);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.where.kind, LocMemory);
    EXPECT_EQ(r.where.base, RegEBP);
    // Below the 4 bytes of a, the 6-byte object takes 8, rounded up to whole words: -(4 + 8) =
    // -12. The frame must grow to at least 12 to cover it.
    EXPECT_EQ(r.where.value.i32, -(4 + 8));
    EXPECT_GE(FunctionCodegen.CurrentFrameSize, 12u);
    // The destruction must show up in the post-code only, so that it runs after the expression's
    // value has been used.
    EXPECT_TRUE(r.code.empty());
    EXPECT_EQ(r.postCode, Strings{"MOV EAX,dword [EBP+8]"});
}

TEST_F(OperandRun, InPlaceTemporariesReserveStackOrLoadTheirSlot) {
    Declare("struct Four { int x; }; struct Twelve { int x[3]; };");
    const struct {
        const char* cls;
        Strings code;
    } rows[] = {{"Four", {"PUSH EAX", "MOV EAX,ESP"}},
                {"Twelve", {"SUB ESP,0xC", "MOV EAX,ESP"}}};
    for (const auto& row : rows) {
        // Value 0 means there is no slot, so the object is made right on the stack and EAX is left
        // pointing at it. One word is reserved by a push, 12 bytes by a subtraction.
        ExprNode temporary = Node(ValueArgumentObject, 0, MakeRecordType(FindChildByName(GlobalSpace, row.cls)));
        RunOutcome r = RunTree(temporary);
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.code, row.code);
        EXPECT_EQ(r.where.base, RegEAX);
        EXPECT_EQ(r.run.stackBalanced, true);
    }
    // A slot that holds the object's address: the object is reached through it,
    // as a reference is.
    Declare("int target = 77;");
    SymbolRecord& slot = Parameter("int* slot", 0);
    // A throwaway run that loads the program, so that AddressOf(target) can be stored into the
    // slot for the next run.
    RunTree(Node(ValueConstant, 0));
    SetValue(slot, AddressOf(Global("target")));
    ExprNode through = Node(ValueArgumentObject, 8);
    // EAX is marked busy, so the slot's address has to go to another register, here ESI.
    RunOutcome r = RunTree(through, RegEAX);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.code, Strings{"MOV ESI,dword [EBP+8]"});
    EXPECT_EQ(r.Int(), 77);
}

TEST_F(OperandRun, ContextLocationsStandForTheCompoundsOperands) {
    Local("int a", 5);
    Local("int b", 6);
    // These match the slots of a and b, the first two 4-byte locals below EBP.
    ValueLocation first = Memory(RegEBP, 0, 1, -4), second = Memory(RegEBP, 0, 1, -8);
    EXPECT_EQ(RunTree(Node(ValuePlaceholder, 1), 0, &first, &second).Int(), 5);
    EXPECT_EQ(RunTree(Node(ValuePlaceholder, 2), 0, &first, &second).Int(), 6);
    // A placeholder whose context is missing makes generation fail instead of reading some default
    // location.
    EXPECT_FALSE(RunTree(Node(ValuePlaceholder, 2), 0, &first, nullptr).generated);
    // A compound result is its target, after the statements that use both.
    ExprNode compound = Pair(ValueMemberwiseCopy, Node(ValuePlaceholder, 1), Node(ValuePlaceholder, 2));
    compound.children.push_back(Node(ValuePlaceholder, 2));
    RunOutcome r = RunTree(compound, 0, &first, &second);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.Int(), 5);
}

}  // namespace
