// Register names of inline-assembler lines and their wire form (kind, base).
#pragma once
#include <cstddef>
#include <cstdint>

struct AsmRegister {
    const char* name;  // lower case
    uint32_t kind;     // wire kind: 1, 2, 3 general, 18 high byte, 15 XMM, 16 MMX, 17 segment
    uint8_t base;      // the register's mask bit or number, as the kind wants it
};

// The register that `length` bytes of text name in any case, null for none.
// "st" (ST(0)) is not among them: x87 registers are read with their parentheses.
const AsmRegister* FindAsmRegister(const char* text, size_t length);

constexpr uint32_t AsmReg32 = 1;
constexpr uint32_t AsmReg16 = 2;
constexpr uint32_t AsmReg8 = 3;
constexpr uint32_t AsmRegFpu = 14;
constexpr uint32_t AsmRegXmm = 15;
constexpr uint32_t AsmRegMmx = 16;
constexpr uint32_t AsmRegSegment = 17;
constexpr uint32_t AsmReg8High = 18;
// Mask bits of the general registers (EAX 1 ... EBP 128).
constexpr uint8_t AsmMaskEbx = 2;
constexpr uint8_t AsmMaskEsp = 64;
constexpr uint8_t AsmMaskEbp = 128;
// Segment register numbers.
constexpr uint8_t AsmSegmentCs = 1;
constexpr uint8_t AsmSegmentFs = 4;
constexpr uint8_t AsmSegmentGs = 5;
