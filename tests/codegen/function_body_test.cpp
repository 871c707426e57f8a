// The instruction sequences of function bodies: prologues and stack probes,
// register saves by convention, every epilogue kind, kept return values, and
// what GenerateFunctionBody sets and produces for a statement list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler_fixture.h"
#include "codegen/function_body_code.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "core/statement_records.h"
#include "core/symbol_record.h"
#include "instr_lines.h"

using namespace asmtest;

namespace {

using Lines = std::vector<std::string>;

// Takes whole line lists, so a shared piece such as Body can stand between the pieces of a single
// case; an empty part adds nothing.
Lines Concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The whole function for `frame` around a body that writes `used`.
Lines Wrapped(const FunctionFrame& frame, uint32_t used = 0, Lines* positions = nullptr) {
    InstrList body, code;
    // The only body instruction sits at 1:50, a position none of the tests gives to a brace, so in
    // `positions` it marks where the prologue ends and the epilogue begins.
    AppendInstr(body, Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, 1)}, 50));
    WrapFunctionBody(frame, used, body, code);
    if (positions)
        for (const AsmInstruction* r = code.head; r; r = r->next)
            positions->push_back(std::to_string(r->file) + ":" + std::to_string(r->line));
    return codetext::Lines(code);
}

// With `argumentBytes` at -1 the function follows the _cdecl rules and ends in a plain RET; 0 or
// more selects the _stdcall rules, where the function removes that many bytes itself.
FunctionFrame Frame(uint32_t frameSize, int32_t argumentBytes = -1) {
    FunctionFrame f;
    f.frameSize = frameSize;
    f.argumentBytes = argumentBytes;
    return f;
}

// Puts the opening brace (the prologue's position) at `openLine` and the
// closing one (the epilogue's) at `closeLine`, both in `file`.
void PlaceBraces(FunctionFrame& f, uint32_t file, uint32_t openLine, uint32_t closeLine) {
    f.startFile = file;
    f.startLine = openLine;
    f.endFile = file;
    f.endLine = closeLine;
}

const Lines Body = {"MOV EAX,0x1"};
const Lines PlainEnd = {"LEAVE", "RET"};

// Up to 4095 bytes ENTER is enough, from 4096 to 16384 there is one INC per started page, and from
// 16385 on a loop probes. EAX starts at the frame size rounded up to whole pages, and the
// displacement is that value plus 4, negated: 16385 gives 0x5000 and -20484, so the loop touches
// EBP-4, EBP-4100 and so on down to EBP-16388. The order runs downwards because Windows grows the
// stack through a guard page, which a larger step could jump over.
TEST(FunctionBodyCode, FramesBelowAPageUseEnterLargerOnesAreProbedPerPage) {
    const Lines bigFrame = {"PUSH EBP", "MOV EBP,ESP"};
    struct Case {
        uint32_t frame;
        Lines prologue;
    } cases[] = {
        {0, {"ENTER 0x0,0"}},
        {4095, {"ENTER 0xFFF,0"}},
        {4096, Concat({bigFrame, {"SUB ESP,0x1000", "INC dword [EBP-4]"}})},
        {4097, Concat({bigFrame, {"SUB ESP,0x1001", "INC dword [EBP-4]", "INC dword [EBP-4100]"}})},
        {16384, Concat({bigFrame,
                        {"SUB ESP,0x4000", "INC dword [EBP-4]", "INC dword [EBP-4100]",
                         "INC dword [EBP-8196]", "INC dword [EBP-12292]"}})},
        {16385, Concat({bigFrame,
                        {"SUB ESP,0x4001", "MOV EAX,0x5000", "L1:", "INC dword [EBP+EAX*1-20484]",
                         "SUB EAX,0x1000", "JNZ L1"}})},
        {1 << 20, Concat({bigFrame,
                          {"SUB ESP,0x100000", "MOV EAX,0x100000", "L1:",
                           "INC dword [EBP+EAX*1-1048580]", "SUB EAX,0x1000", "JNZ L1"}})},
        {100u << 20, Concat({bigFrame,
                             {"SUB ESP,0x6400000", "MOV EAX,0x6400000", "L1:",
                              "INC dword [EBP+EAX*1-104857604]", "SUB EAX,0x1000", "JNZ L1"}})},
        {(100u << 20) + 1, Concat({bigFrame,
                                   {"SUB ESP,0x6400001", "MOV EAX,0x6401000", "L1:",
                                    "INC dword [EBP+EAX*1-104861700]", "SUB EAX,0x1000",
                                    "JNZ L1"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The probe loop takes its label number from this counter; without the reset the second
        // looping case would print L2 instead of L1.
        CurrentCompile.LabelCounter = 0;
        EXPECT_EQ(Wrapped(Frame(c.frame)), Concat({c.prologue, Body, PlainEnd}));
    }
}

// The saved set is the used mask minus what the convention lets the function change: EAX in all
// cases, ECX and EDX too once `argumentBytes` is 0 or more, and EBX when `hasThis` is set. The
// push order is fixed as EBX, ECX, EDX, ESI, EDI, whatever order the mask was written in.
TEST(FunctionBodyCode, RegistersAreSavedByConvention) {
    const uint32_t all = RegEAX | RegEBX | RegECX | RegEDX | RegESI | RegEDI;
    struct Case {
        const char* what;
        int32_t argumentBytes;
        uint8_t hasThis;
        uint32_t used;
        Lines saves, restores;
    } cases[] = {
        {"_cdecl saves all but EAX", -1, 0, all,
         {"PUSH EBX", "PUSH ECX", "PUSH EDX", "PUSH ESI", "PUSH EDI"},
         {"POP EDI", "POP ESI", "POP EDX", "POP ECX", "POP EBX"}},
        {"_cdecl saves ECX after EBX", -1, 0, RegECX | RegEBX, {"PUSH EBX", "PUSH ECX"},
         {"POP ECX", "POP EBX"}},
        {"_stdcall may change ECX and EDX", 8, 0, all,
         {"PUSH EBX", "PUSH ESI", "PUSH EDI"}, {"POP EDI", "POP ESI", "POP EBX"}},
        {"_stdcall without arguments likewise", 0, 0, RegECX | RegESI, {"PUSH ESI"},
         {"POP ESI"}},
        {"a member function never saves EBX", -1, 1, RegEBX | RegEDX, {"PUSH EDX"},
         {"POP EDX"}},
        {"nothing used, nothing saved", -1, 0, RegEAX, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FunctionFrame f = Frame(8, c.argumentBytes);
        f.hasThis = c.hasThis;
        // Only a positive count gives RET an operand, so 0 and -1 end alike although they save
        // different registers.
        Lines ret = {c.argumentBytes > 0 ? "RET " + codetext::OperandText(Imm(OpImm16, uint32_t(c.argumentBytes))) : "RET"};
        // The POPs mirror the PUSHes and must come before LEAVE, which sets ESP back from EBP and
        // would drop the saved registers unread.
        EXPECT_EQ(Wrapped(f, c.used),
                  Concat({{"ENTER 0x8,0"}, c.saves, Body, c.restores, {"LEAVE"}, ret}));
    }
}

// EBX is in the used mask but gets no PUSH, as `hasThis` excludes it. With debug info it is stored
// in the 4 bytes that ENTER has just reserved, ahead of the register saves.
TEST(FunctionBodyCode, MemberFunctionShowsThisInTheReservedWordWithDebugInfo) {
    FunctionFrame f = Frame(4);
    f.hasThis = 1;
    DebugInfoSwitch = 1;
    Lines withDebug = Wrapped(f, RegEBX | RegESI);
    // The switch is global, so it goes back to 0 before the second half, which expects no store,
    // and before later tests run.
    DebugInfoSwitch = 0;
    EXPECT_EQ(withDebug, Concat({{"ENTER 0x4,0", "MOV dword [EBP-4],EBX", "PUSH ESI"}, Body,
                                 {"POP ESI"}, PlainEnd}));
    EXPECT_EQ(Wrapped(f, RegEBX), Concat({{"ENTER 0x4,0"}, Body, PlainEnd}));
}

// RET takes a 16-bit count, so 65535 is the last value that fits. For 65536, POP moves the return
// address up: it adds 4 to ESP before forming [ESP+65532], so the address lands 65536 bytes above
// its old place. ADD ESP,0xFFFC then makes ESP point at it, and the plain RET leaves the stack
// 65540 bytes higher, the arguments plus the return address.
TEST(FunctionBodyCode, ReturnsRemoveTheArgumentsBeyondSixteenBitsToo) {
    struct Case {
        int32_t argumentBytes;
        Lines ret;
    } cases[] = {
        {-1, {"RET"}},
        {0, {"RET"}},
        {8, {"RET 0x8"}},
        {65535, {"RET 0xFFFF"}},
        {65536, {"POP dword [ESP+65532]", "ADD ESP,0xFFFC", "RET"}},
        {70000, {"POP dword [ESP+69996]", "ADD ESP,0x1116C", "RET"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argumentBytes);
        EXPECT_EQ(Wrapped(Frame(0, c.argumentBytes)),
                  Concat({{"ENTER 0x0,0"}, Body, {"LEAVE"}, c.ret}));
    }
}

// The class size 24 appears as 0x18 in EAX and the object goes from EBX to EDX. Both loads follow
// the register restores, so no POP can overwrite them.
TEST(FunctionBodyCode, DestructorReturnsItsClassSizeAndObjectJustBeforeRet) {
    FunctionFrame f = Frame(0, 4);
    f.epilogueKind = EpilogueDestructor;
    f.classSize = 24;
    EXPECT_EQ(Wrapped(f, RegESI),
              Concat({{"ENTER 0x0,0", "PUSH ESI"}, Body,
                      {"POP ESI", "LEAVE", "MOV EAX,0x18", "MOV EDX,EBX", "RET 0x4"}}));
}

// A kept value lies above the saved registers on the stack, so it has to be taken off before their
// POPs, or POP EDI would receive the value. FLD only reads memory, hence the extra POP EAX for a
// float's 4 bytes and ADD ESP,0x8 for a double's.
TEST(FunctionBodyCode, KeptValuesAreReloadedByTypeBeforeTheRegisters) {
    SymbolRecord cls;
    cls.kind = SymClass;
    TypeDesc classType;
    classType.category = CategoryRecord;
    classType.base.record = &cls;
    TypeDesc pointer = MakeFundamentalType(KindChar);
    pointer.modifiers.emplace_back(ModPointer, 0u);
    TypeDesc constDouble = MakeFundamentalType(KindDouble);
    // A const modifier must not hide the double beneath it: the reload still takes 8 bytes.
    constDouble.modifiers.emplace_back(ModConst, 0u);
    struct Case {
        const char* what;
        TypeDesc type;
        Lines reload;
        Lines placeholder;
    } cases[] = {
        {"float", MakeFundamentalType(KindFloat), {"FLD dword [ESP]", "POP EAX"}, {"PUSH 0x0"}},
        {"double", MakeFundamentalType(KindDouble), {"FLD qword [ESP]", "ADD ESP,0x8"},
         {"PUSH 0x0", "PUSH 0x0"}},
        {"const double", constDouble, {"FLD qword [ESP]", "ADD ESP,0x8"}, {"PUSH 0x0", "PUSH 0x0"}},
        {"int", MakeFundamentalType(KindInt), {"POP EAX"}, {"PUSH 0x0"}},
        {"bool", MakeFundamentalType(KindBool), {"POP EAX"}, {"PUSH 0x0"}},
        {"char", MakeFundamentalType(KindChar), {"POP EAX"}, {"PUSH 0x0"}},
        {"pointer", pointer, {"POP EAX"}, {"PUSH 0x0"}},
        {"void", MakeFundamentalType(KindVoid), {}, {}},
        {"class", classType, {}, {}},
        {"no type", TypeDesc{}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FunctionFrame f = Frame(0);
        f.keepValueOnStack = 1;
        f.returnType = &c.type;
        EXPECT_EQ(Wrapped(f, RegEDI),
                  Concat({{"ENTER 0x0,0", "PUSH EDI"}, Body, c.reload, {"POP EDI"}, PlainEnd}));
        // The return type stays set here, which shows that the flag alone decides whether a reload
        // is made.
        f.keepValueOnStack = 0;
        EXPECT_EQ(Wrapped(f, RegEDI),
                  Concat({{"ENTER 0x0,0", "PUSH EDI"}, Body, {"POP EDI"}, PlainEnd}));
        InstrList pushes;
        AppendKeptValuePlaceholder(pushes, c.type, 1, 2);
        EXPECT_EQ(codetext::Lines(pushes), c.placeholder);
        // Size and placeholder have to agree at 4 bytes per PUSH, such as 8 for a double and 0 for
        // void, or the reload would leave ESP off by the difference.
        EXPECT_EQ(KeptValueBytes(c.type), 4 * c.placeholder.size());
    }
}

class GlobalEntryCode : public ::testing::Test {
protected:
    void SetUp() override {
        ExternalConstructionEntry = &construction;
        ExternalDestructionEntry = &destruction;
    }
    // The two records are members of the fixture and die with it, so the global pointers must not
    // outlive the test.
    void TearDown() override {
        ExternalConstructionEntry = nullptr;
        ExternalDestructionEntry = nullptr;
    }
    SymbolRecord construction, destruction;
};

TEST_F(GlobalEntryCode, EntriesEndInAJumpToTheirExternalEntry) {
    FunctionFrame f = Frame(0, 0);
    PlaceBraces(f, 3, 10, 20);
    f.epilogueKind = EpilogueGlobalConstructor;
    Lines positions;
    EXPECT_EQ(Wrapped(f, RegESI | RegECX, &positions),
              Concat({{"ENTER 0x0,0", "PUSH ESI"}, Body, {"POP ESI", "LEAVE", "JMP symbol"}}));
    // The brace positions set above are not used for these entries: the records around the body
    // carry 0:0, not 3:10 or 3:20.
    EXPECT_EQ(positions, Lines({"0:0", "0:0", "1:50", "0:0", "0:0", "0:0"}));

    InstrList body, code;
    WrapFunctionBody(f, 0, body, code);
    // The printed form "JMP symbol" does not tell which symbol is meant, so the operand is
    // compared with the low 32 bits of the record's address plus the bias.
    EXPECT_EQ(code.tail->operands[0].extra,
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&construction)) + SymbolTargetBias);

    // The destruction entry without frame: its body and the jump, nothing else.
    f.epilogueKind = EpilogueGlobalDestructor;
    // Wrapped appends to the vector, so the constructor's six positions have to go first.
    positions.clear();
    // ESI is marked as used, yet with a frame size of 0 this entry neither saves it nor emits
    // LEAVE.
    EXPECT_EQ(Wrapped(f, RegESI, &positions), Concat({Body, {"JMP symbol"}}));
    EXPECT_EQ(positions, Lines({"1:50", "0:0"}));
    WrapFunctionBody(f, 0, body, code);
    EXPECT_EQ(code.tail->operands[0].extra,
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&destruction)) + SymbolTargetBias);
}

// Temporaries of the destruction statements live in a frame: the entry then
// gets one, so that [EBP-x] is its own and not its caller's.
TEST_F(GlobalEntryCode, DestructionEntryGetsAFrameWhenItsBodyNeedsOne) {
    FunctionFrame f = Frame(8, 0);
    f.epilogueKind = EpilogueGlobalDestructor;
    EXPECT_EQ(Wrapped(f, RegEDI),
              Concat({{"ENTER 0x8,0", "PUSH EDI"}, Body, {"POP EDI", "LEAVE", "JMP symbol"}}));
}

// A frame of 4096 bytes makes the prologue five records: PUSH EBP, MOV, SUB, one INC probe and
// PUSH ESI. The epilogue has three: POP ESI, LEAVE and RET 0x8.
TEST(FunctionBodyCode, PrologueAndEpilogueCarryTheBracePositions) {
    FunctionFrame f = Frame(4096, 8);
    PlaceBraces(f, 2, 7, 9);
    Lines positions;
    Wrapped(f, RegESI, &positions);
    EXPECT_EQ(positions, Lines({"2:7", "2:7", "2:7", "2:7", "2:7", "1:50", "2:9", "2:9", "2:9"}));
}

// A statement list through GenerateFunctionBody: the per-function state is set
// and the prologue and epilogue wrap what the statements produced.
TEST(FunctionBodyCode, GenerateFunctionBodySetsTheFunctionStateAndWrapsTheStatements) {
    // Default statements emit no code here, so the expected lines are the prologue and epilogue
    // alone.
    std::vector<ExprNode> statements(2);
    TypeDesc intType = MakeFundamentalType(KindInt);
    InstrList code;
    GenerateFunctionBody(statements, code, 12, 8, 1, 0, intType, EpilogueReturn, 0, 1, 3, 1, 5);
    EXPECT_EQ(FunctionCodegen.CurrentFrameSize, 12u);
    EXPECT_EQ(FunctionCodegen.CurrentFunctionHasThis, 1);
    EXPECT_EQ(FunctionCodegen.CurrentFunctionKeepsValueOnStack, 0);
    EXPECT_EQ(codetext::Lines(code), Lines({"ENTER 0xC,0", "LEAVE", "RET 0x8"}));

    InstrList empty;
    // The keep flag is recorded even for void, but a void value has no bytes, so neither
    // placeholder nor reload appears.
    GenerateFunctionBody({}, empty, 0, -1, 0, 1, MakeFundamentalType(KindVoid), EpilogueReturn, 0,
                         1, 3, 1, 5);
    EXPECT_EQ(FunctionCodegen.CurrentFunctionKeepsValueOnStack, 1);
    EXPECT_EQ(codetext::Lines(empty), Lines({"ENTER 0x0,0", "LEAVE", "RET"}));
}

// The path that falls off the end of the body into the exit label pushed no
// value: the value's slot is reserved with a placeholder before the first
// statement, so that the epilogue's reload takes what a push stored on every
// path.
TEST(FunctionBodyCode, FallingIntoTheExitLabelPushesAPlaceholder) {
    struct Case {
        const char* what;
        TypeDesc type;
        uint8_t keep;
        Lines code;
    } cases[] = {
        {"int", MakeFundamentalType(KindInt), 1, {"ENTER 0x0,0", "PUSH 0x0", "POP EAX", "LEAVE", "RET"}},
        {"double", MakeFundamentalType(KindDouble), 1,
         {"ENTER 0x0,0", "PUSH 0x0", "PUSH 0x0", "FLD qword [ESP]", "ADD ESP,0x8", "LEAVE", "RET"}},
        {"void", MakeFundamentalType(KindVoid), 1, {"ENTER 0x0,0", "LEAVE", "RET"}},
        {"int, nothing kept", MakeFundamentalType(KindInt), 0, {"ENTER 0x0,0", "LEAVE", "RET"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ExprNode> statements(4);
        statements[1].kind = StmtLabel;  // the destruction of a local
        statements[2].kind = StmtLabel;  // the exit label
        statements[2].file = 1;
        statements[2].line = 9;
        InstrList code;
        GenerateFunctionBody(statements, code, 0, -1, 0, c.keep, c.type, EpilogueReturn, 0, 1, 3,
                             1, 5);
        // Label records are skipped, so the comparison covers instructions only and does not
        // depend on label numbers.
        EXPECT_EQ(codetext::Lines(code, true), c.code);
        if (c.keep && c.code.size() > 3) {
            EXPECT_EQ(code.head->next->line, 3u);  // with the prologue, at the body's start
        }
    }
}

}  // namespace
