// new and delete compiled and run: the built-in allocation functions are host
// functions that hand out and take back blocks of a global array, and
// constructors and destructors print through a host function.
#include <gtest/gtest.h>

#include "call_fixture.h"
#include "codegen/function_body_code.h"
#include "core/compile_state.h"
#include "core/type_queries.h"

namespace {

using calltest::CallRun;
using calltest::Contains;
using calltest::EntryArgument;
using calltest::Imm32;
using calltest::R32;
using calltest::RanWithStackAndRegisters;
using codegentest::RunOutcome;

// Registers the generated code must treat as holding live values. EAX is left out, so a result can
// be returned in it; a test that wants it kept adds RegEAX.
constexpr uint32_t Busy = RegECX | RegEDX | RegESI | RegEDI | RegEBX;
constexpr int32_t FreedMark = -1;  // printed by the deallocation function
constexpr uint32_t HeapStart = 16;  // where the first block starts in `heap`

// Runs new and delete expressions against host functions that record their arguments. Deallocation
// and print append to the same `printed` list, which makes the order of destruction and freeing
// visible. The lists grow from run to run, so a test with several runs clears those it checks
// again.
class NewDeleteRun : public CallRun {
protected:
    // The base set-up comes first, then the declarations, since the lookups and the host bindings
    // need the symbols to exist.
    void SetUp() override {
        CallRun::SetUp();
        Declare("void* operator new(unsigned); void operator delete(void*); void print(int);"
                "int heap[64];");
        CurrentCompile.DefaultNewFunction = FindChildByName(GlobalSpace, "new");
        CurrentCompile.DefaultDeleteFunction = FindChildByName(GlobalSpace, "delete");
        ASSERT_TRUE(CurrentCompile.DefaultNewFunction && CurrentCompile.DefaultDeleteFunction);
        // like the host's runtime, each changes ECX and EDX
        BindHostFunction(*CurrentCompile.DefaultNewFunction, [this](EmulatorHostCall& call) {
            // The request is recorded even when the allocation is told to fail. The heap's address
            // is looked up at the time of the call, and the returned block starts 16 bytes into
            // the array.
            requested.push_back(call.Argument(0));
            call.eax = failAllocation ? 0 : AddressOf(Global("heap")) + HeapStart;
            call.ecx = call.edx = 0xBAD;
        });
        BindHostFunction(*CurrentCompile.DefaultDeleteFunction, [this](EmulatorHostCall& call) {
            freed.push_back(call.Argument(0));
            printed.push_back(FreedMark);
            call.eax = call.ecx = call.edx = 0xBAD;
        });
        BindHostFunction(Global("print"), [this](EmulatorHostCall& call) {
            printed.push_back(int32_t(call.Argument(0)));
            call.eax = call.ecx = call.edx = 0xBAD;
        });
    }
    // The two global pointers refer to symbols declared for this test, so they are cleared before
    // the base class tears down.
    void TearDown() override {
        CurrentCompile.DefaultNewFunction = CurrentCompile.DefaultDeleteFunction = nullptr;
        CallRun::TearDown();
    }

    // A constructor or destructor body that prints `this` (or the word at
    // this + `word` when it is not ThisItself) keeping ECX and EDX, and returns
    // `size` (destructors return their size).
    static constexpr int32_t ThisItself = -1;
    // EBX holds `this` on entry. ECX and EDX are pushed before the argument because print
    // overwrites both; ADD ESP,4 then drops the argument so that the two POPs, in reverse order,
    // find the saved values. EAX is loaded last, since print overwrites it as well.
    void PlacePrinter(SymbolRecord& function, int32_t word, uint32_t size) {
        I(MnPUSH, {R32(RegECX)});
        I(MnPUSH, {R32(RegEDX)});
        I(MnPUSH, {word == ThisItself ? R32(RegEBX) : FrameOperand(OpMem32, RegEBX, word)});
        I(MnCALL, {ImmOperand(OpCodeTarget, 0, SymbolTarget(Global("print")))});
        I(MnADD, {R32(RegESP), Imm32(4)});
        I(MnPOP, {R32(RegEDX)});
        I(MnPOP, {R32(RegECX)});
        I(MnMOV, {R32(RegEAX), Imm32(size)});
        I(MnRET);
        Place(function);
    }
    static uint32_t SymbolTarget(const SymbolRecord& s) {
        return uint32_t(reinterpret_cast<uintptr_t>(&s)) + SymbolTargetBias;
    }
    // The destructor call of a delete: `*this-pointer`.
    ExprNode DestructorCall(uint32_t valueClass, SymbolRecord& destructor, const char* cls,
                            uint32_t slot = 0) {
        ExprNode call = CallNode(valueClass, destructor, PointedObject(1, MakeRecordType(&Global(cls))),
                                 {}, VoidType());
        // For a virtual call this is the destructor's place in the table, the same field that a
        // parsed virtual call carries. Direct calls leave it 0.
        call.value.u32 = slot;
        return call;
    }
    static TypeDesc VoidType() { return MakeFundamentalType(KindVoid); }
    // A delete of `text` whose pointer is the second context location.
    ExprNode DeleteOf(const std::string& text, const char* pointee) {
        ExprNode tree = Parse(text);
        TypeDesc pointer = MakeRecordType(&Global(pointee));
        // The pointer modifier goes in front of whatever modifiers the record type has, which
        // turns the class type into a pointer to it.
        pointer.modifiers.insert(pointer.modifiers.begin(), TypeModifier(ModPointer));
        // The parsed operand, such as (T*)0, only gives the tree its shape. Replacing it with a
        // placeholder makes the run delete the location passed to RunTree as its last argument, so
        // the null in the text is never the pointer deleted.
        tree.children[1] = trees::Node(ValuePlaceholder, 2, pointer);
        return tree;
    }
    // The offset is in bytes from the start of the block handed out, so 0 reads byte 16 of `heap`.
    uint32_t HeapWord(uint32_t offset) { return VariableWord(Global("heap"), HeapStart + offset); }

    std::vector<uint32_t> requested, freed;
    std::vector<int32_t> printed;
    bool failAllocation = false;
};

// The size is the element size times each dimension: int[4][3] asks for 4 * 3 * 4 = 48 bytes and
// double[2][2] for 2 * 2 * 8 = 32. None of these types has a destructor, so no room for a count is
// added.
TEST_F(NewDeleteRun, NewAsksForTheSizeOfWhatItMakes) {
    Local("int n", 5);
    const struct {
        const char* text;
        uint32_t size;
    } cases[] = {{"new int;", 4},         {"new double;", 8},       {"new char[3];", 3},
                 {"new int[10];", 40},    {"new int[4][3];", 48},   {"new double[2][2];", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        requested.clear();
        RunOutcome r = RunTree(Parse(c.text), Busy);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
        EXPECT_EQ(requested, std::vector<uint32_t>{c.size});
        EXPECT_EQ(r.run.eax, AddressOf(Global("heap")) + HeapStart);
        EXPECT_EQ(r.where.kind, LocRegister);
    }
}

TEST_F(NewDeleteRun, NewOfAClassConstructsTheNewObject) {
    Declare("struct T { int t; T(); ~T(); };");
    // The constructor leaves 0 in EAX, so the check that EAX holds the block shows that new keeps
    // the pointer across the constructor call.
    PlacePrinter(Member("T", "T"), ThisItself, 0);
    RunOutcome r = RunTree(Parse("new T;"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    uint32_t block = AddressOf(Global("heap")) + HeapStart;
    EXPECT_EQ(r.run.eax, block);
    EXPECT_EQ(printed, std::vector<int32_t>{int32_t(block)}) << "constructed at the block";
    // constructor arguments
    Declare("struct W { int w; W(int); };");
    // The constructor's body copies its argument through EAX into the first word of the object at
    // EBX, so 41 must turn up at the start of the block.
    I(MnMOV, {R32(RegEAX), EntryArgument(0)});
    I(MnMOV, {FrameOperand(OpMem32, RegEBX, 0), R32(RegEAX)});
    I(MnRET);
    Place(Member("W", "W"));
    r = RunTree(Parse("new W(41);"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    EXPECT_EQ(HeapWord(0), 41u);
    // a null block is neither stored into nor constructed
    failAllocation = true;
    // The first run left an address in the list; without the clear, the check that no constructor
    // ran would fail.
    printed.clear();
    r = RunTree(Parse("new T;"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    EXPECT_EQ(r.run.eax, 0u);
    EXPECT_TRUE(printed.empty());
}

// Three elements of 4 bytes and the count word make a request of 16. The count 3 sits at the start
// of the block, and the expression gives the address after it, where element 0 begins.
TEST_F(NewDeleteRun, ArraysOfObjectsWithDestructorsKeepTheirCountInFront) {
    Declare("struct T { int t; ~T(); }; struct U { int u; };");
    uint32_t block = AddressOf(Global("heap")) + HeapStart;
    RunOutcome r = RunTree(Parse("new T[3];"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    EXPECT_EQ(requested, std::vector<uint32_t>{3 * 4 + 4});
    EXPECT_EQ(HeapWord(0), 3u);
    // Looked up again after the run, so the comparison uses the heap address as it is then.
    block = AddressOf(Global("heap")) + HeapStart;
    EXPECT_EQ(r.run.eax, block + 4);
    // no destructor: no count
    requested.clear();
    // Three elements of 4 bytes ask for just 12, and the result is the block itself, with no step
    // past a count.
    r = RunTree(Parse("new U[3];"), Busy);
    EXPECT_EQ(requested, std::vector<uint32_t>{12});
    EXPECT_EQ(r.run.eax, AddressOf(Global("heap")) + HeapStart);
    // a null block gets no count
    failAllocation = true;
    r = RunTree(Parse("new T[3];"), Busy);
    ASSERT_TRUE(r.ran);
    // The step past the count must be skipped too, or the result would be 4 instead of null.
    EXPECT_EQ(r.run.eax, 0u);
}

// The host function only records the pointer, so a made-up address such as 0x1234 will do.
// Deleting gives no value, hence LocNone.
TEST_F(NewDeleteRun, DeleteFreesThePointerAndSkipsNull) {
    SymbolRecord& p = Local("int* p", 0x1234u);
    RunOutcome r = RunTree(Parse("delete p;"), Busy | RegEAX);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    EXPECT_EQ(freed, std::vector<uint32_t>{0x1234});
    EXPECT_EQ(r.where.kind, LocNone);
    // EAX is busy: kept across the call and the POP EAX that removes the argument
    EXPECT_EQ(r.code.front(), "PUSH EAX");
    EXPECT_EQ(r.code.back(), "POP EAX");
    // The same expression with a null pointer must not reach the deallocation function at all,
    // which the emptied list shows.
    SetValue(p, 0u);
    freed.clear();
    r = RunTree(Parse("delete p;"), Busy);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    EXPECT_TRUE(freed.empty());
}

TEST_F(NewDeleteRun, DeleteOfAnObjectRunsItsDestructorBeforeFreeing) {
    Declare("struct T { int t; ~T(); }; T obj;");
    SymbolRecord& destructor = Member("T", "~T");
    // Returns 4, the size of T, as destructors here do.
    PlacePrinter(destructor, ThisItself, 4);
    ExprNode tree = DeleteOf("delete (T*)0;", "T");
    tree.children.push_back(DestructorCall(ValueCall, destructor, "T"));
    // The address of `obj` serves as the pointer being deleted, so the destructor and the
    // deallocation function should both receive it.
    ValueLocation object = AddressLocation(Global("obj"));
    RunOutcome r = RunTree(tree, Busy, nullptr, &object);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    uint32_t address = AddressOf(Global("obj"));
    // The destructor's line comes before the mark, which proves the order: freeing first would put
    // -1 in front.
    EXPECT_EQ(printed, (std::vector<int32_t>{int32_t(address), FreedMark}));
    EXPECT_EQ(freed, std::vector<uint32_t>{address});
}

// The arrays are laid out by hand as new would leave them, with the count in word 0 and the
// elements from byte 4. `full` has count 3 and elements 11, 22 and 33; `none` is zero-filled, so
// its count is 0.
TEST_F(NewDeleteRun, DeleteOfAnArrayDestroysEachElementAndFreesTheBlock) {
    Declare("struct T { int t; ~T(); }; int full[4] = {3, 11, 22, 33}; int none[4];");
    SymbolRecord& destructor = Member("T", "~T");
    // Prints the word at the start of each element, so the values tell which elements were
    // destroyed and in what order.
    PlacePrinter(destructor, 0, 4);
    for (const char* block : {"full", "none"}) {
        SCOPED_TRACE(block);
        printed.clear();
        freed.clear();
        ExprNode tree = DeleteOf("delete [] (T*)0;", "T");
        tree.children.push_back(DestructorCall(ValueCall, destructor, "T"));
        // Delete gets the address of element 0, 4 bytes into the block, and has to step back to
        // find the count.
        ValueLocation elements = AddressLocation(Global(block), 4);
        RunOutcome r = RunTree(tree, Busy, nullptr, &elements);
        ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
        // JECXZ jumps when ECX is zero, which takes an empty array past the loop. Its label is
        // expected to be the one numbered just below the counter's value after the run.
        EXPECT_TRUE(Contains(r.code, "JECXZ L" + std::to_string(CurrentCompile.LabelCounter - 1)));
        if (std::string(block) == "full") {
            EXPECT_EQ(printed, (std::vector<int32_t>{11, 22, 33, FreedMark}));
        } else {
            // Even with no elements the block is still freed, so the mark remains.
            EXPECT_EQ(printed, std::vector<int32_t>{FreedMark});
        }
        EXPECT_EQ(freed, std::vector<uint32_t>{AddressOf(Global(block))}) << "the count word too";
    }
}

// The unit's own deallocation function keeps ECX and EDX, so nothing saves
// them around its call: the element loop, which counts in ECX, keeps a busy ECX itself.
TEST_F(NewDeleteRun, DeleteOfAnArrayWithTheUnitsDeallocationKeepsABusyECX) {
    Declare("struct T { int t; ~T(); static void operator delete[](void*); };"
            "int full[4] = {2, 11, 22};");
    SymbolRecord& destructor = Member("T", "~T");
    PlacePrinter(destructor, 0, 4);
    SymbolRecord& deallocation = Member("T", "delete[]");
    // print overwrites ECX and EDX, so this body has to save them itself to keep the promise its
    // callers rely on. The 77 is its own mark, distinct from FreedMark, and POP EAX takes that
    // argument off the stack before the saved registers are restored.
    I(MnPUSH, {R32(RegECX)});
    I(MnPUSH, {R32(RegEDX)});
    I(MnPUSH, {Imm32(77)});
    I(MnCALL, {ImmOperand(OpCodeTarget, 0, SymbolTarget(Global("print")))});
    I(MnPOP, {R32(RegEAX)});
    I(MnPOP, {R32(RegEDX)});
    I(MnPOP, {R32(RegECX)});
    I(MnRET);
    Place(deallocation);
    deallocation.state = 1;  // defined in the unit
    ExprNode tree = DeleteOf("delete [] (T*)0;", "T");
    // The parser must have chosen the class's own delete[] over the global function; otherwise the
    // run would not test this case.
    ASSERT_EQ(tree.value.symbol, &deallocation);
    tree.children.push_back(DestructorCall(ValueCall, destructor, "T"));
    ValueLocation elements = AddressLocation(Global("full"), 4);
    RunOutcome r = RunTree(tree, Busy, nullptr, &elements);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    // Both elements come first, then 77. FreedMark is absent, so the global deallocation function
    // was not called.
    EXPECT_EQ(printed, (std::vector<int32_t>{11, 22, 77}));
}

// Elements with a virtual destructor: each is destroyed through its table,
// EBX kept across the call and then stepped by the size it returns.
TEST_F(NewDeleteRun, DeleteOfAnArrayCallsVirtualDestructorsThroughTheTable) {
    // The block holds the count 2, then two elements of 8 bytes at bytes 4 and 12, each a table
    // pointer followed by t. The table pointers start as 0 and are filled in at run time by
    // `setup`.
    Declare("struct VT { int t; virtual ~VT(); }; VT* pv; int block[6] = {2, 0, 11, 0, 22};"
            "int table[4]; void setup();");
    SymbolRecord& destructor = Member("VT", "~VT");
    uint32_t size = SizeOfType(MakeRecordType(&Global("VT")), true);
    ASSERT_EQ(size, 8u);
    PlacePrinter(destructor, 4, size);  // t, after the table pointer
    // Parsed only to learn the slot that the compiler gives the virtual destructor; this call is
    // not run.
    ExprNode virtualCall = Parse("pv->~VT()");
    ASSERT_EQ(virtualCall.valueClass, ValueVirtualCall);
    uint32_t slot = virtualCall.value.u32;
    SymbolRecord& block = Global("block");
    // The slot number times 4 is the byte offset in the table. The destructor's address is read
    // while this instruction is built, so the destructor has to be placed before `setup`.
    I(MnMOV, {GlobalWord(Global("table"), int32_t(4 * slot)),
              Imm32(uint32_t(destructor.address), CodeAreaTarget)});
    for (int32_t element : {4, 12}) I(MnMOV, {GlobalWord(block, element), GlobalAddress(Global("table"))});
    I(MnRET);
    Place("setup");
    ExprNode tree = DeleteOf("delete [] pv;", "VT");
    tree.children.push_back(DestructorCall(ValueVirtualCall, destructor, "VT", slot));
    // The comma runs `setup` first and the delete after it in the same run, so the table pointers
    // are in place before the first destructor is looked up.
    ExprNode run = Comma(CallNode(ValueCall, Global("setup"), ExprNode(), {}, VoidType()),
                         std::move(tree));
    ValueLocation elements = AddressLocation(block, 4);
    RunOutcome r = RunTree(run, Busy, nullptr, &elements);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    // The elements are 8 bytes apart, so getting 22 second shows that the loop moved by the
    // returned size and not by one word.
    EXPECT_EQ(printed, (std::vector<int32_t>{11, 22, FreedMark}));
    EXPECT_EQ(freed, std::vector<uint32_t>{AddressOf(block)});
}

// delete through a base that does not start the object: the virtual
// destructor reached through the table and a this-adjusting entry destroys
// the complete object and hands its address back, and that address is what
// the deallocation function gets.
TEST_F(NewDeleteRun, DeleteThroughABaseAtAnOffsetFreesTheWholeBlock) {
    Declare("struct A { int a; virtual ~A(); }; struct B { int b; virtual ~B(); };"
            "struct D : A, B { int d; ~D(); }; B* pb; int object[8]; int table[4];"
            "void setup();");
    SymbolRecord& d = Global("D");
    uint32_t offset = 0;
    // The offset of B inside D is taken from the class's base list and not assumed. It must not be
    // 0, or the pointer to B would equal the start of the object and no adjustment would be
    // tested.
    for (const BaseEntry& entry : d.bases)
        if (entry.baseClass == &Global("B")) offset = entry.offsetOrVirtualIndex;
    ASSERT_NE(offset, 0u);
    // ~D: prints `this`; its epilogue returns the size and the object
    SymbolRecord& destructor = Member("D", "~D");
    ExprNode printThis = CallNode(ValueCall, Global("print"), ExprNode(),
                                  {trees::Node(ValueNamed, 0, MakeFundamentalType(KindInt))},
                                  VoidType());
    InstrList code, post;
    ValueLocation where;
    uint32_t depth = 0, result = 0, used = 0, temp = 0;
    // The body is generated with EBX as the register for `this`. The registers it uses come back
    // in `used`, which WrapFunctionBody needs below.
    ASSERT_TRUE(GenerateExpression(printThis, code, where, RegEBX, depth, result, used, temp,
                                   EvalDiscard, 0, post, nullptr, nullptr));
    FunctionFrame frame;
    frame.hasThis = 1;
    frame.epilogueKind = EpilogueDestructor;
    frame.classSize = SizeOfType(MakeRecordType(&d), true);
    // The position is read before the list is assembled, because the function's code begins there.
    // The thunk's address is taken in the same way, just before it is emitted.
    destructor.address = int32_t(CurrentCompile.CodePosition);
    InstrList wrapped;
    WrapFunctionBody(frame, used, code, wrapped);
    ASSERT_TRUE(AssembleInstructionList(wrapped));
    ClearInstrList(wrapped);
    uint32_t thunk = CurrentCompile.CodePosition;
    ASSERT_TRUE(EmitThisAdjustingThunk(offset, &destructor));
    ExprNode virtualCall = Parse("pb->~B()");
    ASSERT_EQ(virtualCall.valueClass, ValueVirtualCall);
    uint32_t slot = virtualCall.value.u32;
    // setup: the B sub-object's table pointer and the slot of ~B
    SymbolRecord& object = Global("object");
    // The slot holds the thunk and not ~D, since a call through B arrives with the address of the
    // B part. The table pointer goes into the first word of that part, at object + offset.
    I(MnMOV, {GlobalWord(Global("table"), int32_t(4 * slot)), Imm32(thunk, CodeAreaTarget)});
    I(MnMOV, {GlobalWord(object, int32_t(offset)), GlobalAddress(Global("table"))});
    I(MnRET);
    Place("setup");

    ExprNode tree = DeleteOf("delete pb;", "B");
    // The node names ~B, the static type's destructor, but the call goes through the slot and so
    // ends in ~D.
    tree.children.push_back(DestructorCall(ValueVirtualCall, Member("B", "~B"), "B", slot));
    ExprNode run = Comma(CallNode(ValueCall, Global("setup"), ExprNode(), {}, VoidType()),
                         std::move(tree));
    // The deleted pointer is the B part's address, not the object's start.
    ValueLocation base = AddressLocation(object, int32_t(offset));
    RunOutcome r = RunTree(run, Busy, nullptr, &base);
    ASSERT_TRUE(RanWithStackAndRegisters(r, {RegECX, RegEDX, RegESI, RegEDI, RegEBX}));
    uint32_t start = AddressOf(object);
    // Both values are the start of the object: the thunk took the offset off `this` before ~D
    // printed it, and delete then freed the address handed back. Freeing the original pointer
    // would give start + offset instead.
    EXPECT_EQ(printed, (std::vector<int32_t>{int32_t(start), FreedMark}));
    EXPECT_EQ(freed, std::vector<uint32_t>{start});
}

}  // namespace
