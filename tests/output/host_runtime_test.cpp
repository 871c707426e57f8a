// Loaded code calling the host's runtime through its external symbols: the
// heap, memory and output functions, and a refused call that ends the run.
#include "codegen/mnemonic_table.h"
#include "output_fixture.h"

namespace outputtest {
namespace {

// Assembles small functions by hand and runs them on the emulator to check how loaded code and the
// host's runtime work together. Each test declares its functions, defines their instructions,
// writes and loads the target once, then runs the functions by name. Arguments go on the stack
// through Push, last one first, and Drop removes them after Call. The runtime's output accumulates
// over the runs of a test, while each run's result carries its own outcome, EAX and exit status.
class HostRuntimeTest : public OutputTest {
protected:
    AsmInstruction Call(const char* function) {
        return Instr(MnCALL, {CallTarget(Global(function))});
    }
    static AsmInstruction Push(AsmOperand what) { return Instr(MnPUSH, {what}); }
    // The caller removes the arguments, 4 bytes each: Drop(3) after memset adds 12 to ESP. A wrong
    // count would leave RET reading something other than the return address.
    static AsmInstruction Drop(uint32_t arguments) {
        return Instr(MnADD, {Reg32(RegESP), Imm(OpImm32, 4 * arguments)});
    }
};

TEST_F(HostRuntimeTest, HeapMemoryAndOutputFunctionsServeTheProgram) {
    Declare("extern \"C\" void* malloc(unsigned);\n"
            "extern \"C\" void free(void*);\n"
            "extern \"C\" void* memset(void*, int, unsigned);\n"
            "extern \"C\" int puts(const char*);\n"
            "extern \"C\" int putchar(int);\n"
            "int useHeap(); int freeTwice(void*);\n");
    // p = malloc(16); memset(p, 'A', 3); p[3..6] = 0; puts(p); putchar('!'); free(p); return p.
    Define(Global("useHeap"),
           {Push(Imm(OpImm32, 16)), Call("malloc"), Drop(1),
            Instr(MnMOV, {Reg32(RegESI), Reg32(RegEAX)}),
            Push(Imm(OpImm32, 3)), Push(Imm(OpImm32, 'A')), Push(Reg32(RegESI)), Call("memset"), Drop(3),
            Instr(MnMOV, {Mem(OpMem32, RegESI, 3), Imm(OpImm32, 0)}),
            Push(Reg32(RegESI)), Call("puts"), Drop(1),
            Push(Imm(OpImm32, '!')), Call("putchar"), Drop(1),
            Push(Reg32(RegESI)), Call("free"), Drop(1),
            Instr(MnMOV, {Reg32(RegEAX), Reg32(RegESI)}), Instr(MnRET, {})});
    // On entry [ESP] holds the return address, so the only argument is at [ESP+4]. It is pushed
    // again as free's own argument.
    Define(Global("freeTwice"), {Push(Mem(OpMem32, RegESP, 4)), Call("free"), Drop(1), Instr(MnRET, {})});
    Load(WriteTarget());
    EmulatorResult r = Run("useHeap");
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned) << runner.HostFailure();
    // The dword 0 written at p+3 ends the string after three 'A's and stays inside the 16 bytes.
    // puts adds the newline, putchar the "!".
    EXPECT_EQ(runtime.Output(), "AAA\n!");
    EXPECT_GE(r.eax, HostRuntime::HeapBase);
    EXPECT_LT(r.eax, HostRuntime::HeapBase + HostRuntime::HeapSize);
    EXPECT_TRUE(r.stackBalanced);
    // The block is freed already: the host refuses and the run ends there.
    r = Run("freeTwice", {r.eax});
    EXPECT_EQ(r.outcome, EmulatorOutcome::HostFunctionFailed);
    EXPECT_NE(runner.HostFailure().find("free"), std::string::npos);
}

TEST_F(HostRuntimeTest, ExitAndAbortEndTheProgramWithTheirStatus) {
    Declare("extern \"C\" void exit(int);\n"
            "extern \"C\" void abort();\n"
            "extern \"C\" void* calloc(unsigned, unsigned);\n"
            "extern \"C\" void* realloc(void*, unsigned);\n"
            "int quit(int); int stop(); int grow();\n");
    // exit does not come back, so the RET is not reached and the run reports Exited instead of
    // Returned.
    Define(Global("quit"), {Push(Mem(OpMem32, RegESP, 4)), Call("exit"), Instr(MnRET, {})});
    Define(Global("stop"), {Call("abort"), Instr(MnRET, {})});
    // p = calloc(2, 4); p[0] = 0x11223344; p = realloc(p, 64); return p[0] + p[1].
    Define(Global("grow"),
           {Push(Imm(OpImm32, 4)), Push(Imm(OpImm32, 2)), Call("calloc"), Drop(2),
            Instr(MnMOV, {Mem(OpMem32, RegEAX, 0), Imm(OpImm32, 0x11223344)}),
            Push(Imm(OpImm32, 64)), Push(Reg32(RegEAX)), Call("realloc"), Drop(2),
            Instr(MnMOV, {Reg32(RegECX), Mem(OpMem32, RegEAX, 4)}),
            Instr(MnMOV, {Reg32(RegEAX), Mem(OpMem32, RegEAX, 0)}),
            Instr(MnADD, {Reg32(RegEAX), Reg32(RegECX)}), Instr(MnRET, {})});
    Load(WriteTarget());
    EmulatorResult r = Run("quit", {7});
    EXPECT_EQ(r.outcome, EmulatorOutcome::Exited);
    EXPECT_EQ(r.exitStatus, 7);
    r = Run("stop");
    EXPECT_EQ(r.outcome, EmulatorOutcome::Exited);
    EXPECT_EQ(r.exitStatus, HostRuntime::AbortStatus);
    r = Run("grow");
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned) << runner.HostFailure();
    // The sum equals p[0] only if calloc cleared p[1] and realloc carried both words into the
    // larger block.
    EXPECT_EQ(r.eax, 0x11223344u);
}

// A value kept in ECX or EDX across a runtime call is lost, as on the real
// runtime; EBX, ESI and EDI survive.
TEST_F(HostRuntimeTest, RuntimeFunctionsChangeEcxAndEdxOnly) {
    Declare("extern \"C\" int putchar(int);\n"
            "int keptEcx(); int keptEdx(); int keptEbx(); int keptEsi(); int keptEdi();\n");
    struct Case {
        const char* function;
        uint8_t reg;  // a RegisterMask
        // What EAX holds on return: the scratch value when the call overwrote the register, 0x1234
        // when it survived.
        uint32_t expected;
    };
    const Case cases[] = {{"keptEcx", RegECX, HostFunctionScratch},
                          {"keptEdx", RegEDX, HostFunctionScratch},
                          {"keptEbx", RegEBX, 0x1234},
                          {"keptEsi", RegESI, 0x1234},
                          {"keptEdi", RegEDI, 0x1234}};
    // reg = 0x1234; putchar('.'); return reg (the callee-saved ones restored).
    for (const Case& c : cases) {
        // These three belong to the caller, so the function saves them first.
        bool saved = c.reg == RegEBX || c.reg == RegESI || c.reg == RegEDI;
        std::vector<AsmInstruction> code;
        if (saved) code.push_back(Push(Reg32(c.reg)));
        for (AsmInstruction i : {Instr(MnMOV, {Reg32(c.reg), Imm(OpImm32, 0x1234)}),
                                 Push(Imm(OpImm32, '.')), Call("putchar"), Drop(1),
                                 Instr(MnMOV, {Reg32(RegEAX), Reg32(c.reg)})})
            code.push_back(i);
        // Popped only after the value was copied to EAX; earlier, the caller's value would be
        // returned instead. The pop also brings ESP back to the return address.
        if (saved) code.push_back(Instr(MnPOP, {Reg32(c.reg)}));
        code.push_back(Instr(MnRET, {}));
        Define(Global(c.function), code);
    }
    Load(WriteTarget());
    for (const Case& c : cases) {
        EmulatorResult r = Run(c.function);
        ASSERT_EQ(r.outcome, EmulatorOutcome::Returned) << runner.HostFailure();
        EXPECT_EQ(r.eax, c.expected) << c.function;
    }
    // One dot per case, which shows that putchar really ran in all five functions.
    EXPECT_EQ(runtime.Output(), ".....");
}

}  // namespace
}  // namespace outputtest
