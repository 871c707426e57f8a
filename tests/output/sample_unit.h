// A unit with data in every section, literals, floating constants, a slot
// image, a call to a function defined later and calls to host functions,
// assembled from hand-built instruction lists.
#pragma once
#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "codegen/mnemonic_table.h"
#include "core/virtual_base_table.h"
#include "output_fixture.h"

namespace outputtest {

// The order of declaration matters: the target file lists the defined globals from last to first,
// so writeZeroed leads and counter ends the list. puts and strlen get no body and therefore become
// externals.
inline const char* const kGlobals =
    "int counter = 40;\n"
    "int zeroed;\n"
    "const int table[3] = { 5, 6, 7 };\n"
    "extern \"C\" int puts(const char*);\n"
    "extern \"C\" unsigned strlen(const char*);\n"
    "int readCounter(); int readTable(); int readTableArea(); int readFloat();\n"
    "int callLater(int); int later(int); int readSlot(); int stringLength();\n"
    "int sayHello(); int readGuard(); int readVirtualBase(); int writeZeroed(int);\n";

// At entry ESP points at the return address, so the first argument is 4 bytes above it. This holds
// only before the function pushes anything.
inline AsmOperand Arg0() { return Mem(OpMem32, RegESP, 4); }
inline AsmInstruction Ret() { return Instr(MnRET, {}); }
inline AsmInstruction LoadEax(AsmOperand from) { return Instr(MnMOV, {Reg32(RegEAX), from}); }
// The offset is what the field holds before relocation, and the target's place is added to it:
// Word(8, ...) on table reads its third element, 7.
inline AsmOperand Word(uint32_t offset, uint32_t target) { return Mem(OpMem32, 0, offset, target); }

class SampleUnitTest : public OutputTest {
protected:
    void SetUp() override {
        // Must run first, because it resets the tables that the lines below fill.
        OutputTest::SetUp();
        Declare(kGlobals);
        // Interned ahead of the float so that 2.5f lies at offset 8 and readFloat cannot pass by
        // reading offset 0.
        InternFloatConstant(FloatConstantDouble, 0, 1.0);
        floatOffset = InternFloatConstant(FloatConstantFloat, 2.5f, 0).offset;
        hello = InternStringLiteral("hello");
        hi = InternStringLiteral("hi");
        VirtualBaseTable = {-8, 0x1234};
        // The bits of three guards take one byte behind the zero-filled data.
        CurrentCompile.StaticGuardCount = 3;
        BuildCode();
    }

    void BuildCode() {
        SymbolRecord& table = Global("table");
        SymbolRecord& later = Global("later");
        const uint32_t tableAt = static_cast<uint32_t>(table.address);
        Define(Global("readCounter"), {LoadEax(Word(0, SymbolWord(Global("counter")))), Ret()});
        // The table is reached in two ways: here through its symbol, and in readTableArea through
        // the area plus the table's address.
        Define(Global("readTable"), {LoadEax(Word(8, SymbolWord(table))), Ret()});
        Define(Global("readTableArea"), {LoadEax(Word(tableAt + 4, ReadOnlyDataArea)), Ret()});
        Define(Global("readFloat"), {LoadEax(Word(floatOffset, FloatConstantArea)), Ret()});
        // later has no address yet. The call names its record, and the pass fills in the
        // displacement once later is defined.
        Define(Global("callLater"),
               {LoadEax(Arg0()), Instr(MnPUSH, {Reg32(RegEAX)}), Instr(MnCALL, {CallTarget(later)}),
                Instr(MnADD, {Reg32(RegESP), Imm(OpImm32, 4)}), Ret()});
        Define(later, {LoadEax(Arg0()), Instr(MnADD, {Reg32(RegEAX), Reg32(RegEAX)}), Ret()});
        // Loads the slot's contents, the address of later, and calls it with 5, which gives 10.
        Define(Global("readSlot"),
               {LoadEax(Word(0, VtableSlotImageArea)), Instr(MnPUSH, {Imm(OpImm32, 5)}),
                Instr(MnCALL, {Reg32(RegEAX)}), Instr(MnADD, {Reg32(RegESP), Imm(OpImm32, 4)}),
                Ret()});
        Define(Global("stringLength"), CallWithLiteral(Global("strlen"), hello));
        Define(Global("sayHello"), CallWithLiteral(Global("puts"), hi));
        Define(Global("readGuard"), {LoadEax(Imm(OpImm32, 0, StaticGuardBitsArea)), Ret()});
        Define(Global("readVirtualBase"), {LoadEax(Word(4, VirtualBaseTableArea)), Ret()});
        // EAX is cleared between the store and the load, so the returned value must have come from
        // memory.
        Define(Global("writeZeroed"),
               {LoadEax(Arg0()), Instr(MnMOV, {Word(0, SymbolWord(Global("zeroed"))), Reg32(RegEAX)}),
                Instr(MnMOV, {Reg32(RegEAX), Imm(OpImm32, 0)}),
                LoadEax(Word(0, SymbolWord(Global("zeroed")))), Ret()});
        // One slot, implemented by `later` in the same sub-object.
        slotImage = {0};
        // Added after all bodies, which makes it the last record; the test of the tables relies on
        // that.
        RelocationRecords.push_back({0, RelocInVtableSlotImage, SymbolWord(later), RelocAbsolute, 0, 0, 0});
    }

    static std::vector<AsmInstruction> CallWithLiteral(SymbolRecord& function, uint32_t literal) {
        // The caller removes the pushed argument itself after the call, by adding 4 to ESP.
        return {Instr(MnPUSH, {Imm(OpImm32, literal, StringLiteralArea)}),
                Instr(MnCALL, {CallTarget(function)}),
                Instr(MnADD, {Reg32(RegESP), Imm(OpImm32, 4)}), Ret()};
    }

    // Empties every table, reopens the files and builds the unit again, as a
    // second compile in the same process would.
    void CompileAgain(uint8_t debug) {
        TearDown();
        // Set between the two calls because TearDown puts the switch back to 0, and SetUp must
        // already build the unit with it.
        DebugInfoSwitch = debug;
        SetUp();
    }

    uint32_t floatOffset = 0, hello = 0, hi = 0;
};

}  // namespace outputtest
