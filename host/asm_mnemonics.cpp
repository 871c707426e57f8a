/*
 * Holds the fixed list of instruction names and offers two ways into it, by spelling and by
 * position. A lookup by spelling scans the list and hands back the list's own upper-case string,
 * so a caller may compare the result with strcmp and keep the pointer for the life of the program.
 * Position is data too: a name's index plus one is its instruction number, so inserting, removing
 * or reordering an entry renumbers others. Nothing here changes at run time, and the functions may
 * be called in any order.
 */
#include "host/asm_mnemonics.h"

#include "host/asm_line_lexer.h"

namespace {

// The instruction names the library's `_asm` lines may use, in the library's
// numbering order (the library maps a name back to its number by this list).
const char* const AsmMnemonicNames[] = {
    "WAIT", "FWAIT", "AAA", "AAD", "AAM", "AAS", "ADC", "ADD", "AND", "ARPL",
    "BOUND", "BSF", "BSR", "BSWAP", "BT", "BTC", "BTR", "BTS", "CALL", "CBW",
    "CWDE", "CLC", "CLD", "CLFLUSH", "CLI", "CLTS", "CMC", "CMOVA", "CMOVAE", "CMOVB",
    "CMOVBE", "CMOVC", "CMOVE", "CMOVG", "CMOVGE", "CMOVL", "CMOVLE", "CMOVNA", "CMOVNAE", "CMOVNB",
    "CMOVNBE", "CMOVNC", "CMOVNE", "CMOVNG", "CMOVNGE", "CMOVNL", "CMOVNLE", "CMOVNO", "CMOVNP", "CMOVNS",
    "CMOVNZ", "CMOVO", "CMOVP", "CMOVPE", "CMOVPO", "CMOVS", "CMOVZ", "CMP", "CMPS", "CMPSB",
    "CMPSW", "CMPSD", "CMPXCHG", "CMPXCHG8B", "CPUID", "CWD", "CDQ", "DAA", "DAS", "DEC",
    "DIV", "EMMS", "ENTER", "F2XM1", "FABS", "FADDP", "FADD", "FIADD", "FBLD", "FBSTP",
    "FCHS", "FCLEX", "FNCLEX", "FCMOVB", "FCMOVE", "FCMOVBE", "FCMOVU", "FCMOVNB", "FCMOVNE", "FCMOVNBE",
    "FCMOVNU", "FCOM", "FCOMP", "FCOMPP", "FCOMI", "FCOMIP", "FUCOMI", "FUCOMIP", "FCOS", "FDECSTP",
    "FDIVP", "FDIV", "FIDIV", "FDIVRP", "FDIVR", "FIDIVR", "FFREE", "FICOM", "FICOMP", "FILD",
    "FINCSTP", "FINIT", "FNINIT", "FIST", "FISTP", "FISTTP", "FLD", "FLD1", "FLDL2T", "FLDL2E",
    "FLDPI", "FLDLG2", "FLDLN2", "FLDZ", "FLDCW", "FLDENV", "FMULP", "FMUL", "FIMUL", "FNOP",
    "FPATAN", "FPREM", "FPREM1", "FPTAN", "FRNDINT", "FRSTOR", "FSAVE", "FNSAVE", "FSCALE", "FSIN",
    "FSINCOS", "FSQRT", "FST", "FSTP", "FSTCW", "FNSTCW", "FSTENV", "FNSTENV", "FSTSW", "FNSTSW",
    "FSUBP", "FSUB", "FISUB", "FSUBRP", "FSUBR", "FISUBR", "FTST", "FUCOM", "FUCOMP", "FUCOMPP",
    "FXAM", "FXCH", "FXRSTOR", "FXSAVE", "FXTRACT", "FYL2X", "FYL2XP1", "HLT", "IDIV", "IMUL",
    "IN", "INC", "INS", "INSB", "INSW", "INSD", "INT", "INTO", "INVD", "INVLPG",
    "IRET", "IRETD", "JA", "JAE", "JB", "JBE", "JC", "JCXZ", "JECXZ", "JE",
    "JG", "JGE", "JL", "JLE", "JNA", "JNAE", "JNB", "JNBE", "JNC", "JNE",
    "JNG", "JNGE", "JNL", "JNLE", "JNO", "JNP", "JNS", "JNZ", "JO", "JP",
    "JPE", "JPO", "JS", "JZ", "JMP", "LAHF", "LAR", "LDMXCSR", "LDS", "LES",
    "LFS", "LGS", "LSS", "LEA", "LEAVE", "LFENCE", "LGDT", "LIDT", "LLDT", "LMSW",
    "LODS", "LODSB", "LODSW", "LODSD", "LOOP", "LOOPE", "LOOPNE", "LOOPZ", "LOOPNZ", "LSL",
    "LTR", "MFENCE", "MONITOR", "MOV", "MOVNTI", "MOVS", "MOVSB", "MOVSW", "MOVSD", "MOVSX",
    "MOVZX", "MUL", "MWAIT", "NEG", "NOP", "NOT", "OR", "OUT", "OUTS", "OUTSB",
    "OUTSW", "OUTSD", "PAUSE", "POP", "POPA", "POPAD", "POPF", "POPFD", "PREFETCH0", "PREFETCH1",
    "PREFETCH2", "PREFETCHNTA", "PUSH", "PUSHA", "PUSHAD", "PUSHF", "PUSHFD", "RCL", "RCR", "ROL",
    "ROR", "RDMSR", "RDPMC", "RDTSC", "RET", "RETN", "RETF", "RSM", "SAHF", "SAL",
    "SAR", "SHL", "SHR", "SBB", "SCAS", "SCASB", "SCASW", "SCASD", "SETA", "SETAE",
    "SETB", "SETBE", "SETC", "SETE", "SETG", "SETGE", "SETL", "SETLE", "SETNA", "SETNAE",
    "SETNB", "SETNBE", "SETNC", "SETNE", "SETNG", "SETNGE", "SETNL", "SETNLE", "SETNO", "SETNP",
    "SETNS", "SETNZ", "SETO", "SETP", "SETPE", "SETPO", "SETS", "SETZ", "SFENCE", "SGDT",
    "SIDT", "SLDT", "SHLD", "SHRD", "SMSW", "STC", "STD", "STI", "STMXCSR", "STOS",
    "STOSB", "STOSW", "STOSD", "STR", "SUB", "SYSCALL", "SYSENTER", "SYSEXIT", "SYSRET", "TEST",
    "UC2", "VERR", "VERW", "WBINVD", "WRMSR", "XADD", "XCHG", "XLAT", "XLATB", "XOR",
    "ADDPD", "ADDPS", "ADDSD", "ADDSS", "ADDSUBPD", "ADDSUBPS", "ANDPD", "ANDPS", "ANDNPD", "ANDNPS",
    "CMPPD", "CMPPS", "CMPSS", "COMISD", "COMISS", "CVTDQ2PD", "CVTDQ2PS", "CVTPD2DQ", "CVTPD2PI", "CVTPD2PS",
    "CVTPI2PD", "CVTPI2PS", "CVTPS2DQ", "CVTPS2PD", "CVTPS2PI", "CVTSD2SI", "CVTSD2SS", "CVTSI2SD", "CVTSI2SS", "CVTSS2SD",
    "CVTSS2SI", "CVTTPD2PI", "CVTTPD2DQ", "CVTTPS2DQ", "CVTTPS2PI", "CVTTSD2SI", "CVTTSS2SI", "DIVPD", "DIVPS", "DIVSD",
    "DIVSS", "HADDPD", "HADDPS", "HSUBPD", "HSUBPS", "LDDQU", "MASKMOVDQU", "MASKMOVQ", "MAXPD", "MAXPS",
    "MAXSD", "MAXSS", "MINPD", "MINPS", "MINSD", "MINSS", "MOVAPD", "MOVAPS", "MOVD", "MOVDDUP",
    "MOVDQA", "MOVDQU", "MOVDQ2Q", "MOVHLPS", "MOVHPD", "MOVHPS", "MOVLHPS", "MOVLPD", "MOVLPS", "MOVMSKPD",
    "MOVMSKPS", "MOVNTDQ", "MOVNTPD", "MOVNTPS", "MOVNTQ", "MOVSHDUP", "MOVSLDUP", "MOVQ", "MOVQ2DQ", "MOVSS",
    "MOVUPD", "MOVUPS", "MULPD", "MULPS", "MULSD", "MULSS", "ORPD", "ORPS", "PACKSSWB", "PACKSSDW",
    "PACKUSWB", "PADDB", "PADDW", "PADDD", "PADDQ", "PADDSB", "PADDSW", "PADDUSB", "PADDUSW", "PAND",
    "PANDN", "PAVGB", "PAVGW", "PCMPEQB", "PCMPEQW", "PCMPEQD", "PCMPGTB", "PCMPGTW", "PCMPGTD", "PEXTRW",
    "PINSRW", "PMADDWD", "PMAXSW", "PMAXUB", "PMINSW", "PMINUB", "PMOVMSKB", "PMULHUW", "PMULHW", "PMULLW",
    "PMULUDQ", "POR", "PSADBW", "PSHUFD", "PSHUFHW", "PSHUFLW", "PSHUFW", "PSLLDQ", "PSLLW", "PSLLD",
    "PSLLQ", "PSRAW", "PSRAD", "PSRLDQ", "PSUBB", "PSUBW", "PSUBD", "PSUBQ", "PSUBSB", "PSUBSW",
    "PSUBUSB", "PSUBUSW", "PUNPCKHBW", "PUNPCKHWD", "PUNPCKHDQ", "PUNPCKHQDQ", "PUNPCKLBW", "PUNPCKLWD", "PUNPCKLDQ", "PUNPCKLQDQ",
    "PXOR", "RCPPS", "RCPSS", "RSQRTPS", "RSQRTSS", "SHUFPD", "SHUFPS", "SQRTPD", "SQRTPS", "SQRTSD",
    "SQRTSS", "SUBPD", "SUBPS", "SUBSD", "SUBSS", "UCOMISD", "UCOMISS", "UNPCKHPD", "UNPCKHPS", "UNPCKLPD",
    "UNPCKLPS", "XORPD", "XORPS",
};

}  // namespace

// The text need not end in a NUL, since ParseInstruction passes a token that lies inside the line;
// length bounds it. Both mov and MoV give the same "MOV" pointer, which is why ParseInstruction
// can test for "LEA" in one spelling.
const char* FindAsmMnemonic(const char* text, size_t length) {
    // A token of 32 bytes or more cannot match, as the names are shorter, so the scan is skipped.
    // Null or empty text is answered like an unknown name.
    if (!text || length == 0 || length >= AsmMnemonicMaxLength) return nullptr;
    // The whole word must match, so movsx does not stop at MOV. The scan is linear because the
    // numbering order rules out sorting the list for a faster search. MOVSD and CMPSD stand in the
    // list once each, among the string instructions, and the SSE2 instructions of the same
    // spelling find those entries too.
    for (const char* name : AsmMnemonicNames)
        if (SameWordIgnoringCase(name, text, length)) return name;
    // ParseInstruction turns this null into its unknown-mnemonic error.
    return nullptr;
}

// Derived from the array itself, so it follows when an entry is added or removed. Valid indexes
// for AsmMnemonicAt run from 0 to one less than this.
size_t AsmMnemonicCount() { return sizeof AsmMnemonicNames / sizeof AsmMnemonicNames[0]; }

// Lets a caller walk the list from 0 until it gets null. Index 0 gives WAIT; index 10 gives BOUND,
// which is instruction number 11.
const char* AsmMnemonicAt(size_t index) {
    // The index is unsigned, so a negative number converted to it becomes huge and takes the null
    // path as well.
    return index < AsmMnemonicCount() ? AsmMnemonicNames[index] : nullptr;
}
