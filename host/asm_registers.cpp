/*
 * Maps register names to their wire kind and base by searching one table, ignoring case. The base
 * is a mask bit for general registers and a plain number for segment, MMX and XMM registers.
 */
#include "host/asm_registers.h"

#include "host/asm_line_lexer.h"

namespace {

// A base has meaning only with its kind: al and ah both carry 1, and eax and mm1 do too.
const AsmRegister AsmRegisters[] = {
    {"eax", AsmReg32, 1},   {"ebx", AsmReg32, 2},   {"ecx", AsmReg32, 4},   {"edx", AsmReg32, 8},
    {"esi", AsmReg32, 16},  {"edi", AsmReg32, 32},  {"esp", AsmReg32, 64},  {"ebp", AsmReg32, 128},
    {"ax", AsmReg16, 1},    {"bx", AsmReg16, 2},    {"cx", AsmReg16, 4},    {"dx", AsmReg16, 8},
    {"si", AsmReg16, 16},   {"di", AsmReg16, 32},   {"sp", AsmReg16, 64},   {"bp", AsmReg16, 128},
    {"al", AsmReg8, 1},     {"bl", AsmReg8, 2},     {"cl", AsmReg8, 4},     {"dl", AsmReg8, 8},
    {"ah", AsmReg8High, 1}, {"bh", AsmReg8High, 2}, {"ch", AsmReg8High, 4}, {"dh", AsmReg8High, 8},
    {"es", AsmRegSegment, 0}, {"cs", AsmRegSegment, 1}, {"ss", AsmRegSegment, 2},
    {"ds", AsmRegSegment, 3}, {"fs", AsmRegSegment, 4}, {"gs", AsmRegSegment, 5},
    {"mm0", AsmRegMmx, 0},  {"mm1", AsmRegMmx, 1},  {"mm2", AsmRegMmx, 2},  {"mm3", AsmRegMmx, 3},
    {"mm4", AsmRegMmx, 4},  {"mm5", AsmRegMmx, 5},  {"mm6", AsmRegMmx, 6},  {"mm7", AsmRegMmx, 7},
    {"xmm0", AsmRegXmm, 0}, {"xmm1", AsmRegXmm, 1}, {"xmm2", AsmRegXmm, 2}, {"xmm3", AsmRegXmm, 3},
    {"xmm4", AsmRegXmm, 4}, {"xmm5", AsmRegXmm, 5}, {"xmm6", AsmRegXmm, 6}, {"xmm7", AsmRegXmm, 7},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const AsmRegister* FindAsmRegister(const char* text, size_t length) {
    for (const AsmRegister& reg : AsmRegisters)
        if (SameWordIgnoringCase(reg.name, text, length)) return &reg;
    return nullptr;
}
