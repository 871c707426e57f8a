// Register choice, spills and the bit-field sequences: the instructions they
// append, and the bit fields run on the emulator.
#include <gtest/gtest.h>

#include "codegen/codegen_state.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "codegen/registers.h"
#include "core/symbol_record.h"
#include "emulator_fixture.h"
#include "instr_lines.h"
#include "tree_builders.h"

using codetext::Lines;
using Strings = std::vector<std::string>;

namespace {

// The arguments run kind, base, index, scale, displacement: (LocMemory, RegEBX, RegESI, 4, 8) is
// the operand [EBX+ESI*4+8].
constexpr auto Address = trees::Location;

ValueLocation InRegister(uint8_t reg) { return Address(LocRegister, reg, 0, 1, 0); }

// The width goes into the modifier, the position only into the mask in secondWord: width 3 at
// position 4 gives 7 << 4 = 0x70. Width 32 is handled apart because shifting a 32-bit value by 32
// is undefined. Width and position together must not exceed 32.
SymbolRecord BitField(bool isInt, uint32_t width, uint32_t position) {
    SymbolRecord field;
    field.kind = SymVariable;
    field.type = MakeFundamentalType(isInt ? KindInt : KindUnsignedInt);
    field.type.modifiers.emplace_back(ModBitField, width);
    field.secondWord = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1) << position;
    return field;
}

// Sets the flag that keeps EBX reserved for this. The destructor resets the state also when a
// failed ASSERT leaves the test early.
struct ThisHeld {
    ThisHeld() { FunctionCodegen.CurrentFunctionHasThis = true; }
    ~ThisHeld() { ResetFunctionCodegenState(); }
};

TEST(PickFreeRegister, TakesTheFixedOrderAndSkipsWordOnlyRegistersForBytes) {
    // Registers are single bits, so busy sets are built with |. ESI and EDI have no byte form, so
    // a width of 8 gets 0 when only they are free. The registers on offer all lie within 0x3F:
    // with those busy the answer is 0 although two bits of the low byte are still clear.
    const struct {
        uint32_t busy, bits;
        uint8_t expected;
    } rows[] = {
        {0, 32, RegEAX},
        {RegEAX, 32, RegESI},
        {RegEAX, 8, RegECX},
        {RegEAX | RegESI, 32, RegEDI},
        {0xFF & ~RegEBX, 32, RegEBX},
        {0xFF & ~RegESI, 8, 0},
        {0x3F, 32, 0},
        {0x3F | 0x100, 32, 0},
        {0x100 | RegEAX, 32, RegESI},  // only the low 8 bits count
        {RegEAX | RegECX | RegEDX | RegEBX, 8, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PickFreeRegister(row.busy, row.bits), row.expected) << row.busy << "/" << row.bits;
}

TEST(SpillOperand, FoldsBaseAndIndexIntoOneRegister) {
    // Without a queue nothing can be pushed, so the address is computed into one of the operand's
    // own registers. The base is preferred, but EBP is refused, and EBX too while it holds this;
    // then the index takes it. An EBX index, as in the last row, does not matter when the base can
    // be used.
    const struct {
        ValueLocation where;
        bool hasThis;
        const char* lea;
        uint8_t reg;
    } rows[] = {
        {Address(LocMemory, RegEBX, RegESI, 4, 8), false, "LEA EBX,[EBX+ESI*4+8]", RegEBX},
        // EBX holds this: the index register takes the address instead.
        {Address(LocMemory, RegEBX, RegESI, 4, 8), true, "LEA ESI,[EBX+ESI*4+8]", RegESI},
        {Address(LocAddress, RegEBP, RegESI, 2, 0), false, "LEA ESI,[EBP+ESI*2]", RegESI},
        {Address(LocMemory, RegECX, RegEBX, 1, -4), true, "LEA ECX,[ECX+EBX*1-4]", RegECX},
    };
    for (const auto& row : rows) {
        // The flag is global function state that decides whether EBX may be overwritten, so each
        // row sets it, also to false.
        FunctionCodegen.CurrentFunctionHasThis = row.hasThis;
        // SpillOperand rewrites the location in place; the copy leaves the row intact for the
        // comparison of the kind.
        ValueLocation where = row.where;
        InstrList code;
        uint32_t registers = 0;
        ASSERT_TRUE(SpillOperand(where, nullptr, 1, 2, code, registers));
        EXPECT_EQ(Lines(code), Strings{row.lea});
        // Folding changes how the operand is addressed, not what it is: [EBX+ESI*4+8] stays
        // memory, now at [EBX].
        EXPECT_EQ(where.kind, row.where.kind);
        EXPECT_EQ(where.base, row.reg);
        EXPECT_EQ(where.index, 0);
        EXPECT_EQ(where.value.i32, 0);
        EXPECT_EQ(registers, row.reg);
        EXPECT_EQ(code.head->file, 1u);
        EXPECT_EQ(code.head->line, 2u);
    }
    ResetFunctionCodegenState();
}

TEST(SpillOperand, FreesNothingWithoutRegistersOrQueue) {
    ThisHeld member;
    // These rows hold no register that can be given up: some use none, the others only EBP or the
    // reserved EBX. A queue is passed, so the refusal must come before anything is pushed.
    const ValueLocation rows[] = {
        ValueLocation(),
        Address(LocFloatStack, 0, 0, 1, 0),
        Address(LocFlags, 0, 0, 1, 9),
        Address(LocMemory, 0, 0, 1, 16),
        Address(LocMemory, RegEBP, 0, 1, -8),
        Address(LocMemory, RegEBX, RegEBP, 1, 0),  // neither may take the address
    };
    for (const ValueLocation& row : rows) {
        ValueLocation where = row;
        InstrList code;
        uint32_t registers = 0;
        SpillQueue queue;
        EXPECT_FALSE(SpillOperand(where, &queue, 0, 0, code, registers));
        EXPECT_EQ(code.head, nullptr);
        EXPECT_TRUE(queue.empty());
    }
    // A value held in a register has no address to fold, so only a push could free ECX, and
    // without a queue there is nowhere to note it for the restore.
    ValueLocation ecx = InRegister(RegECX);
    InstrList code;
    uint32_t registers = RegECX;
    EXPECT_FALSE(SpillOperand(ecx, nullptr, 0, 0, code, registers));
}

TEST(SpillOperand, PushesARegisterAndTheRestoreTakesTheFirstFreeOne) {
    ValueLocation where = InRegister(RegECX);
    uint32_t registers = RegECX;
    SpillQueue queue;
    InstrList code;
    ASSERT_TRUE(SpillOperand(where, &queue, 0, 0, code, registers));
    // While the value is on the stack its location is LocNone. The restore below is not given
    // where or registers, yet updates both: the queue entry refers to them, so they must stay
    // alive and in place until then.
    EXPECT_EQ(where.kind, LocNone);
    EXPECT_EQ(registers, 0u);
    // The value does not return to its old register: only EBX is busy, and EAX comes first in the
    // fixed order.
    ASSERT_TRUE(RestoreSpilledRegisters(queue, RegEBX, code, 0, 0, nullptr, nullptr, 32));
    EXPECT_EQ(Lines(code), (Strings{"PUSH ECX", "POP EAX"}));
    EXPECT_EQ(where.kind, LocRegister);
    EXPECT_EQ(where.base, RegEAX);
    EXPECT_EQ(registers, uint32_t(RegEAX));
    EXPECT_TRUE(queue.empty());
}

// An address made of a scaled index alone ([ESI*4+16]) pushes the index
// register, and the restore puts the new register back as the index.
TEST(SpillOperand, AnIndexWithoutBasePushesTheIndexRegister) {
    ValueLocation where = Address(LocMemory, 0, RegESI, 4, 16);
    uint32_t registers = RegESI;
    SpillQueue queue;
    InstrList code;
    ASSERT_TRUE(SpillOperand(where, &queue, 0, 0, code, registers));
    EXPECT_EQ(where.kind, LocNone);
    // With EAX busy, ESI is next in the fixed order, so here the value comes back to the register
    // it left.
    ASSERT_TRUE(RestoreSpilledRegisters(queue, RegEAX, code, 0, 0, nullptr, nullptr, 32));
    EXPECT_EQ(Lines(code), (Strings{"PUSH ESI", "POP ESI"}));
    EXPECT_EQ(where.kind, LocMemory);
    EXPECT_EQ(where.base, 0);
    EXPECT_EQ(where.index, RegESI);
    EXPECT_EQ(where.scale, 4);
    EXPECT_EQ(where.value.i32, 16);
    EXPECT_EQ(registers, uint32_t(RegESI));
}

TEST(RestoreSpilledRegisters, FoldsTheOtherOperandWhenNothingIsFree) {
    ValueLocation first = Address(LocMemory, RegEDX, 0, 1, 4);
    uint32_t firstRegisters = RegEDX;
    SpillQueue queue;
    InstrList code;
    ASSERT_TRUE(SpillOperand(first, &queue, 0, 0, code, firstRegisters));
    // Everything but the other operand's two registers is busy.
    ValueLocation other = Address(LocMemory, RegESI, RegEDI, 4, 12);
    uint32_t otherRegisters = RegESI | RegEDI;
    // Outside the other operand's ESI and EDI every bit is set, and those two are in use as well,
    // so no register is free at first.
    uint32_t busy = 0xFF & ~(RegESI | RegEDI);
    // Folding the other operand into ESI frees EDI for the POP. The LEA has to come first, since
    // it still reads the EDI that the POP overwrites.
    ASSERT_TRUE(RestoreSpilledRegisters(queue, busy, code, 0, 0, &other, &otherRegisters, 32));
    EXPECT_EQ(Lines(code), (Strings{"PUSH EDX", "LEA ESI,[ESI+EDI*4+12]", "POP EDI"}));
    EXPECT_EQ(first.base, RegEDI);
    // Only the register was pushed; the displacement stayed in the queue's copy of the location,
    // so [EDX+4] comes back as [EDI+4].
    EXPECT_EQ(first.value.i32, 4);
    EXPECT_EQ(otherRegisters, uint32_t(RegESI));

    // With a byte width neither ESI nor EDI can take it: the restore fails.
    first = InRegister(RegEAX);
    firstRegisters = RegEAX;
    ASSERT_TRUE(SpillOperand(first, &queue, 0, 0, code, firstRegisters));
    other = Address(LocMemory, RegESI, RegEDI, 4, 12);
    otherRegisters = RegESI | RegEDI;
    EXPECT_FALSE(RestoreSpilledRegisters(queue, busy, code, 0, 0, &other, &otherRegisters, 8));
    // With all eight bits busy and no other operand to fold, no register can be gained.
    EXPECT_FALSE(RestoreSpilledRegisters(queue, 0xFF, code, 0, 0, nullptr, nullptr, 32));
}

TEST(BitFieldSequences, FollowTheMaskAndTheSign) {
    ValueLocation m = Address(LocMemory, RegEBP, 0, 1, -8);
    // Unsigned fields are masked and shifted down. Signed ones go up until their top bit is bit
    // 31, then down arithmetically: width 3 at position 4 needs 32-3-4 = 25 up and 32-3 = 29 down.
    // Shifts by zero are left out, and a full-width field is a plain load.
    const struct {
        bool isInt;
        uint32_t width, position;
        Strings load;
    } loads[] = {
        {false, 3, 4, {"MOV EAX,dword [EBP-8]", "AND EAX,0x70", "SHR EAX,4"}},
        {true, 3, 4, {"MOV EAX,dword [EBP-8]", "SHL EAX,25", "SAR EAX,29"}},
        {false, 3, 0, {"MOV EAX,dword [EBP-8]", "AND EAX,0x7"}},
        {true, 3, 29, {"MOV EAX,dword [EBP-8]", "SAR EAX,29"}},
        {false, 32, 0, {"MOV EAX,dword [EBP-8]"}},
        {true, 32, 0, {"MOV EAX,dword [EBP-8]"}},
    };
    for (const auto& row : loads) {
        SymbolRecord field = BitField(row.isInt, row.width, row.position);
        InstrList code;
        EmitBitFieldLoad(m, 0, 0, RegEAX, field, code);
        EXPECT_EQ(Lines(code), row.load) << row.width << "@" << row.position;
    }
    SymbolRecord field = BitField(false, 3, 4);
    InstrList constant, reg;
    // The constant is cut to the field before it is placed: 9 is 1001b, its low three bits are 1,
    // and 1 << 4 is 0x10. The AND with ~0x70 clears the old field, so the OR can set the new bits.
    EmitBitFieldStore(field, m, 0, 9, constant, 0, 0);
    EXPECT_EQ(Lines(constant), (Strings{"AND dword [EBP-8],0xFFFFFF8F", "OR dword [EBP-8],0x10"}));
    // The value in ECX is shifted and masked before the unit is touched, so surplus high bits
    // cannot reach the neighbours. ECX no longer holds the original value afterwards.
    EmitBitFieldStore(field, m, RegECX, 0, reg, 0, 0);
    EXPECT_EQ(Lines(reg), (Strings{"SHL ECX,4", "AND ECX,0x70", "AND dword [EBP-8],0xFFFFFF8F",
                                   "OR dword [EBP-8],ECX"}));
    InstrList signedExtend, unsignedExtend, whole;
    // The sign of the width selects the extension: 5 is signed, with both shifts 32-5 = 27, and -5
    // is unsigned, with the mask 0x1F.
    EmitBitFieldExtend(5, RegEDX, 0, signedExtend, 0);
    EmitBitFieldExtend(-5, RegEDX, 0, unsignedExtend, 0);
    EmitBitFieldExtend(-32, RegEDX, 0, whole, 0);
    EXPECT_EQ(Lines(signedExtend), (Strings{"SHL EDX,27", "SAR EDX,27"}));
    EXPECT_EQ(Lines(unsignedExtend), Strings{"AND EDX,0x1F"});
    EXPECT_EQ(Lines(whole), Strings{"AND EDX,0xFFFFFFFF"});
}

// Every width at its lowest, a middle and its highest position, int and
// unsigned: loaded, stored (from a register and as a constant) and extended.
class BitFieldRun : public asmtest::EmulatorTest {};

// The operand's target and the block loaded later must both use this number, or the code would
// address another area.
constexpr uint32_t UnitArea = 2;
constexpr uint32_t Neighbours = 0xA5C3961Eu;

// Models the load without the code generator. An int field of width 3 at position 4 in 0x70 gives
// 7; its bit 2 is set, so the higher bits are filled and the result is -1.
int32_t Expected(bool isInt, uint32_t width, uint32_t position, uint32_t unit) {
    uint32_t bits = width == 32 ? unit : (unit >> position) & ((1u << width) - 1);
    if (isInt && width < 32 && (bits >> (width - 1)) & 1) bits |= ~((1u << width) - 1);
    return static_cast<int32_t>(bits);
}

TEST_F(BitFieldRun, ReadsAndWritesEveryWidthAndPositionKeepingNeighbours) {
    struct Case {
        bool isInt;
        uint32_t width, position, value;
        // Code positions of the four little functions made for the case, filled in by the first
        // loop and called by the second.
        uint32_t load, storeRegister, storeConstant, extend;
    };
    std::vector<Case> cases;
    // The value usually has bits beyond the field's width, so the stores have to cut it. At width
    // 32 the three positions are all 0.
    for (bool isInt : {false, true})
        for (uint32_t width = 1; width <= 32; ++width)
            for (uint32_t position : {0u, (32 - width) / 2, 32 - width})
                cases.push_back({isInt, width, position, 0x9E3779B9u * width + position, 0, 0, 0, 0});
    ValueLocation unit = Address(LocMemory, 0, 0, 1, 0);
    unit.target = UnitArea;
    // On entry [ESP] is the return address and [ESP+4] the first argument. This holds only while
    // the sequence has pushed nothing.
    AsmOperand argument{};
    argument.kind = OpMem32;
    argument.base = RegESP;
    argument.value = 4;
    for (Case& c : cases) {
        SymbolRecord field = BitField(c.isInt, c.width, c.position);
        int32_t width = c.isInt ? int32_t(c.width) : -int32_t(c.width);
        // The entry is the code position before the sequence is assembled, so each finish must run
        // before the next start.
        auto start = [&](uint32_t& entry) { entry = CurrentCompile.CodePosition; };
        auto finish = [&]() {
            Emit(list, MnRET, 0, 0);
            Assemble();
        };
        start(c.load);
        EmitBitFieldLoad(unit, 0, 0, RegEAX, field, list);
        finish();
        start(c.storeRegister);
        Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegECX), argument});
        EmitBitFieldStore(field, unit, RegECX, 0, list, 0, 0);
        // Reads the whole unit back, so that the comparison covers the neighbouring bits too.
        Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegEAX), MemOperand(OpMem32, unit)});
        finish();
        start(c.storeConstant);
        EmitBitFieldStore(field, unit, 0, c.value, list, 0, 0);
        Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegEAX), MemOperand(OpMem32, unit)});
        finish();
        start(c.extend);
        Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegEAX), argument});
        EmitBitFieldExtend(width, RegEAX, 0, list, 0);
        finish();
    }
    uint32_t initial = Neighbours;
    Load({asmtest::Block(UnitArea, asmtest::BytesOf(&initial, 4), true)});
    uint32_t address = runner.AddressOf(UnitArea);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "@" + std::to_string(c.position) +
                     (c.isInt ? " int" : " unsigned"));
        uint32_t mask = BitField(c.isInt, c.width, c.position).secondWord;
        uint32_t before = 0;
        // The unit keeps its contents between runs, so every case starts from the word the
        // previous one left and has to read it anew.
        ASSERT_TRUE(runner.ReadWord(address, before));
        uint32_t shifted = c.width == 32 ? c.value : c.value << c.position;
        // For example, width 3 at position 4 with value 2 turns 0xA5C3961E into 0xA5C3962E.
        uint32_t stored = (before & ~mask) | (shifted & mask);
        EmulatorResult r = Run(c.load);
        EXPECT_EQ(int32_t(r.eax), Expected(c.isInt, c.width, c.position, before));
        r = Run(c.storeRegister, {c.value});
        EXPECT_EQ(r.eax, stored);
        r = Run(c.load);
        EXPECT_EQ(int32_t(r.eax), Expected(c.isInt, c.width, c.position, stored));
        r = Run(c.storeConstant);
        EXPECT_EQ(r.eax, stored);
        r = Run(c.extend, {c.value});
        // Extension works on a value already at bit 0, so the position is 0 whatever the case
        // says.
        EXPECT_EQ(int32_t(r.eax), Expected(c.isInt, c.width, 0, c.value));
    }
}

// A member function spills the address of an element of a member array,
// [EBX + ESI*4 + 8], and then reads another member through EBX.
TEST_F(BitFieldRun, AFoldedAddressLeavesThisInEbx) {
    ThisHeld member;
    constexpr uint32_t ObjectArea = 2;
    const uint32_t words[] = {10, 20, 30, 40, 50, 60};
    // The array starts at byte 8 of the object, so with ESI = 1 the address is 8 + 4 = 12, which
    // is words[3], or 40.
    ValueLocation element = Address(LocMemory, RegEBX, RegESI, 4, 8);
    AsmOperand object{};
    object.kind = OpImm32;
    object.extra = ObjectArea;
    Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegEBX), object});
    Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegESI), ImmOperand(OpImm32, 1)});
    uint32_t registers = RegEBX | RegESI;
    // Without the reservation the LEA would go to EBX, and the read of [EBX+4] below would start
    // from the element instead of the object.
    ASSERT_TRUE(SpillOperand(element, nullptr, 0, 0, list, registers));
    Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegEAX), MemOperand(OpMem32, element)});
    ValueLocation other = Address(LocMemory, RegEBX, 0, 1, 4);
    Emit(list, MnMOV, 0, 0, {RegOperand(OpReg32, RegEDX), MemOperand(OpMem32, other)});
    Emit(list, MnRET, 0, 0);
    Assemble();
    Load({asmtest::Block(ObjectArea, asmtest::BytesOf(words, sizeof words), true)});
    EmulatorResult r = Run(0);
    ASSERT_EQ(r.outcome, EmulatorOutcome::Returned);
    EXPECT_EQ(r.eax, 40u);  // the element
    EXPECT_EQ(r.edx, 20u);  // the other member, through an intact this
}

}  // namespace
