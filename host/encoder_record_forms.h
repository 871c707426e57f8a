// How the stand-in host's encoder reads a wire record: the operand kinds, the
// mnemonic spellings it accepts (aliases, condition synonyms, waiting x87
// forms, string instructions with their implicit operands) and the rewriting
// of a record into the operand order and forms the encoder library knows.
#pragma once
#include <cstdint>
#include <string>

#include "api/vorel.h"

namespace host_encoder {

// The operand kinds of the wire record.
enum WireKind : uint32_t {
    KindNone = 0,
    KindReg32 = 1,
    KindReg16 = 2,
    KindReg8 = 3,
    KindMemNoSize = 4,
    KindMem80 = 5,
    KindMem64 = 6,
    KindMem32 = 7,
    KindMem16 = 8,
    KindMem8 = 9,
    KindMem128 = 10,
    KindImm32 = 11,
    KindImm16 = 12,
    KindImm8 = 13,
    KindFpuReg = 14,
    KindXmmReg = 15,
    KindMmxReg = 16,
    KindSegReg = 17,
    KindReg8High = 18,  // AH, BH, CH, DH by the mask bits of AL, BL, CL, DL
    KindCodeShort = 20,
    KindCodeNear = 21,
};

// Bytes of a sized memory kind, 0 for other kinds (kind 4 has no size).
uint16_t MemorySize(uint32_t kind);
// An immediate's value sign- or zero-extended from its kind's width (8, 16 or 32 bits).
int64_t SignExtendedImmediate(uint32_t kind, uint32_t value);
uint32_t ZeroExtendedImmediate(uint32_t kind, uint32_t value);
// The value a narrow field is given for a wider immediate: a 32- or 16-bit
// value of 8 bits (0x80-0xFF) sign-extended from a byte, a 32-bit one of 16
// bits from a word, and a 32-bit byte spelled sign-extended (0xFFFFFF80 up)
// as that byte unsigned. False when the value is none of these.
bool NarrowedImmediate(uint32_t kind, uint32_t value, int64_t& narrowed);
// Instructions whose memory operand stands only for its address, of any size.
bool IsAddressOnlyName(const std::string& name);
// Jumps, calls and loops: the instructions whose code target is relative.
bool IsBranchName(const std::string& name);
// The non-waiting form behind a waiting x87 name (FSTCW: FNSTCW), null for others.
const char* NonWaitingForm(const std::string& name);
// Forms that take no operands, or only some kinds; false for others.
bool HasValidOperandKinds(const std::string& name, const HostAsmRecord& record);
// Rewrites an upper-case name and its record into the form the encoder knows;
// false when it cannot. origin[i] says which operand of the original record
// operand i is (-1: made up).
bool NormaliseRecord(std::string& name, HostAsmRecord& record, int* origin);

}  // namespace host_encoder
