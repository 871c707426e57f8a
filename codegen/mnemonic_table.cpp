// The mnemonic text of every operation number, in table order.
#include "codegen/mnemonic_table.h"

#include <cstring>

// The position of a string is its operation number, so order matters: inserting or removing an
// entry renumbers everything behind it and breaks agreement with constants that hold these
// numbers. The number at the start of each row is that of its first string; in the row marked 241,
// MOV is the fourth and so is 244. The last entry, XORPS, is 533, and AsmOpUserLabel takes 534, so
// an entry appended at the end would collide with it. Synonyms have separate positions, such as JE
// at 190 and JZ at 214, which keeps the spelling that was chosen.
const char* const MnemonicTable[] = {
    nullptr,  // 0: a deleted record has no mnemonic
    /*   1 */ "WAIT", "FWAIT", "AAA", "AAD", "AAM", "AAS", "ADC", "ADD", "AND", "ARPL",
    /*  11 */ "BOUND", "BSF", "BSR", "BSWAP", "BT", "BTC", "BTR", "BTS", "CALL", "CBW",
    /*  21 */ "CWDE", "CLC", "CLD", "CLFLUSH", "CLI", "CLTS", "CMC", "CMOVA", "CMOVAE", "CMOVB",
    /*  31 */ "CMOVBE", "CMOVC", "CMOVE", "CMOVG", "CMOVGE", "CMOVL", "CMOVLE", "CMOVNA", "CMOVNAE", "CMOVNB",
    /*  41 */ "CMOVNBE", "CMOVNC", "CMOVNE", "CMOVNG", "CMOVNGE", "CMOVNL", "CMOVNLE", "CMOVNO", "CMOVNP", "CMOVNS",
    /*  51 */ "CMOVNZ", "CMOVO", "CMOVP", "CMOVPE", "CMOVPO", "CMOVS", "CMOVZ", "CMP", "CMPS", "CMPSB",
    /*  61 */ "CMPSW", "CMPSD", "CMPXCHG", "CMPXCHG8B", "CPUID", "CWD", "CDQ", "DAA", "DAS", "DEC",
    /*  71 */ "DIV", "EMMS", "ENTER", "F2XM1", "FABS", "FADDP", "FADD", "FIADD", "FBLD", "FBSTP",
    /*  81 */ "FCHS", "FCLEX", "FNCLEX", "FCMOVB", "FCMOVE", "FCMOVBE", "FCMOVU", "FCMOVNB", "FCMOVNE", "FCMOVNBE",
    /*  91 */ "FCMOVNU", "FCOM", "FCOMP", "FCOMPP", "FCOMI", "FCOMIP", "FUCOMI", "FUCOMIP", "FCOS", "FDECSTP",
    /* 101 */ "FDIVP", "FDIV", "FIDIV", "FDIVRP", "FDIVR", "FIDIVR", "FFREE", "FICOM", "FICOMP", "FILD",
    /* 111 */ "FINCSTP", "FINIT", "FNINIT", "FIST", "FISTP", "FISTTP", "FLD", "FLD1", "FLDL2T", "FLDL2E",
    /* 121 */ "FLDPI", "FLDLG2", "FLDLN2", "FLDZ", "FLDCW", "FLDENV", "FMULP", "FMUL", "FIMUL", "FNOP",
    /* 131 */ "FPATAN", "FPREM", "FPREM1", "FPTAN", "FRNDINT", "FRSTOR", "FSAVE", "FNSAVE", "FSCALE", "FSIN",
    /* 141 */ "FSINCOS", "FSQRT", "FST", "FSTP", "FSTCW", "FNSTCW", "FSTENV", "FNSTENV", "FSTSW", "FNSTSW",
    /* 151 */ "FSUBP", "FSUB", "FISUB", "FSUBRP", "FSUBR", "FISUBR", "FTST", "FUCOM", "FUCOMP", "FUCOMPP",
    /* 161 */ "FXAM", "FXCH", "FXRSTOR", "FXSAVE", "FXTRACT", "FYL2X", "FYL2XP1", "HLT", "IDIV", "IMUL",
    /* 171 */ "IN", "INC", "INS", "INSB", "INSW", "INSD", "INT", "INTO", "INVD", "INVLPG",
    /* 181 */ "IRET", "IRETD", "JA", "JAE", "JB", "JBE", "JC", "JCXZ", "JECXZ", "JE",
    /* 191 */ "JG", "JGE", "JL", "JLE", "JNA", "JNAE", "JNB", "JNBE", "JNC", "JNE",
    /* 201 */ "JNG", "JNGE", "JNL", "JNLE", "JNO", "JNP", "JNS", "JNZ", "JO", "JP",
    /* 211 */ "JPE", "JPO", "JS", "JZ", "JMP", "LAHF", "LAR", "LDMXCSR", "LDS", "LES",
    /* 221 */ "LFS", "LGS", "LSS", "LEA", "LEAVE", "LFENCE", "LGDT", "LIDT", "LLDT", "LMSW",
    /* 231 */ "LODS", "LODSB", "LODSW", "LODSD", "LOOP", "LOOPE", "LOOPNE", "LOOPZ", "LOOPNZ", "LSL",
    /* 241 */ "LTR", "MFENCE", "MONITOR", "MOV", "MOVNTI", "MOVS", "MOVSB", "MOVSW", "MOVSD", "MOVSX",
    /* 251 */ "MOVZX", "MUL", "MWAIT", "NEG", "NOP", "NOT", "OR", "OUT", "OUTS", "OUTSB",
    /* 261 */ "OUTSW", "OUTSD", "PAUSE", "POP", "POPA", "POPAD", "POPF", "POPFD", "PREFETCH0", "PREFETCH1",
    /* 271 */ "PREFETCH2", "PREFETCHNTA", "PUSH", "PUSHA", "PUSHAD", "PUSHF", "PUSHFD", "RCL", "RCR", "ROL",
    /* 281 */ "ROR", "RDMSR", "RDPMC", "RDTSC", "RET", "RETN", "RETF", "RSM", "SAHF", "SAL",
    /* 291 */ "SAR", "SHL", "SHR", "SBB", "SCAS", "SCASB", "SCASW", "SCASD", "SETA", "SETAE",
    /* 301 */ "SETB", "SETBE", "SETC", "SETE", "SETG", "SETGE", "SETL", "SETLE", "SETNA", "SETNAE",
    /* 311 */ "SETNB", "SETNBE", "SETNC", "SETNE", "SETNG", "SETNGE", "SETNL", "SETNLE", "SETNO", "SETNP",
    /* 321 */ "SETNS", "SETNZ", "SETO", "SETP", "SETPE", "SETPO", "SETS", "SETZ", "SFENCE", "SGDT",
    /* 331 */ "SIDT", "SLDT", "SHLD", "SHRD", "SMSW", "STC", "STD", "STI", "STMXCSR", "STOS",
    /* 341 */ "STOSB", "STOSW", "STOSD", "STR", "SUB", "SYSCALL", "SYSENTER", "SYSEXIT", "SYSRET", "TEST",
    /* 351 */ "UC2", "VERR", "VERW", "WBINVD", "WRMSR", "XADD", "XCHG", "XLAT", "XLATB", "XOR",
    /* 361 */ "ADDPD", "ADDPS", "ADDSD", "ADDSS", "ADDSUBPD", "ADDSUBPS", "ANDPD", "ANDPS", "ANDNPD", "ANDNPS",
    /* 371 */ "CMPPD", "CMPPS", "CMPSS", "COMISD", "COMISS", "CVTDQ2PD", "CVTDQ2PS", "CVTPD2DQ", "CVTPD2PI", "CVTPD2PS",
    /* 381 */ "CVTPI2PD", "CVTPI2PS", "CVTPS2DQ", "CVTPS2PD", "CVTPS2PI", "CVTSD2SI", "CVTSD2SS", "CVTSI2SD", "CVTSI2SS", "CVTSS2SD",
    /* 391 */ "CVTSS2SI", "CVTTPD2PI", "CVTTPD2DQ", "CVTTPS2DQ", "CVTTPS2PI", "CVTTSD2SI", "CVTTSS2SI", "DIVPD", "DIVPS", "DIVSD",
    /* 401 */ "DIVSS", "HADDPD", "HADDPS", "HSUBPD", "HSUBPS", "LDDQU", "MASKMOVDQU", "MASKMOVQ", "MAXPD", "MAXPS",
    /* 411 */ "MAXSD", "MAXSS", "MINPD", "MINPS", "MINSD", "MINSS", "MOVAPD", "MOVAPS", "MOVD", "MOVDDUP",
    /* 421 */ "MOVDQA", "MOVDQU", "MOVDQ2Q", "MOVHLPS", "MOVHPD", "MOVHPS", "MOVLHPS", "MOVLPD", "MOVLPS", "MOVMSKPD",
    /* 431 */ "MOVMSKPS", "MOVNTDQ", "MOVNTPD", "MOVNTPS", "MOVNTQ", "MOVSHDUP", "MOVSLDUP", "MOVQ", "MOVQ2DQ", "MOVSS",
    /* 441 */ "MOVUPD", "MOVUPS", "MULPD", "MULPS", "MULSD", "MULSS", "ORPD", "ORPS", "PACKSSWB", "PACKSSDW",
    /* 451 */ "PACKUSWB", "PADDB", "PADDW", "PADDD", "PADDQ", "PADDSB", "PADDSW", "PADDUSB", "PADDUSW", "PAND",
    /* 461 */ "PANDN", "PAVGB", "PAVGW", "PCMPEQB", "PCMPEQW", "PCMPEQD", "PCMPGTB", "PCMPGTW", "PCMPGTD", "PEXTRW",
    /* 471 */ "PINSRW", "PMADDWD", "PMAXSW", "PMAXUB", "PMINSW", "PMINUB", "PMOVMSKB", "PMULHUW", "PMULHW", "PMULLW",
    /* 481 */ "PMULUDQ", "POR", "PSADBW", "PSHUFD", "PSHUFHW", "PSHUFLW", "PSHUFW", "PSLLDQ", "PSLLW", "PSLLD",
    /* 491 */ "PSLLQ", "PSRAW", "PSRAD", "PSRLDQ", "PSUBB", "PSUBW", "PSUBD", "PSUBQ", "PSUBSB", "PSUBSW",
    /* 501 */ "PSUBUSB", "PSUBUSW", "PUNPCKHBW", "PUNPCKHWD", "PUNPCKHDQ", "PUNPCKHQDQ", "PUNPCKLBW", "PUNPCKLWD", "PUNPCKLDQ", "PUNPCKLQDQ",
    /* 511 */ "PXOR", "RCPPS", "RCPSS", "RSQRTPS", "RSQRTSS", "SHUFPD", "SHUFPS", "SQRTPD", "SQRTPS", "SQRTSD",
    /* 521 */ "SQRTSS", "SUBPD", "SUBPS", "SUBSD", "SUBSS", "UCOMISD", "UCOMISS", "UNPCKHPD", "UNPCKHPS", "UNPCKLPD",
    /* 531 */ "UNPCKLPS", "XORPD", "XORPS",
};

// Expects a bare operation number, not the code word of a record. The prefix fields and the _asm
// bit lie above bit 23, so a STOSD (343) with AsmRepPrefix is 0x02000157 and falls outside the
// table; InstrOpcode strips those bits first. A caller has to handle a null result before using
// the text.
const char* MnemonicText(uint32_t opcode) {
    // Position 0 holds no string, and the pseudo operations from AsmOpUserLabel on lie past the
    // last one, so labels, data and block marks give null too. The upper test also keeps the index
    // inside the array, which requires that MnemonicCount not exceed the last position.
    if (opcode < 1 || opcode > MnemonicCount) return nullptr;
    // The result points to a string literal, which lives as long as the program and must not be
    // freed or written to.
    return MnemonicTable[opcode];
}

// The inverse of MnemonicText: a string found at position n gives n, so "MOV" gives 244. The
// comparison is exact and case-sensitive, and the table is in upper case, so "mov" gives 0. The
// table is not sorted alphabetically throughout, which is why the search is linear; a failed
// lookup compares against every position up to MnemonicCount.
uint32_t FindMnemonicOpcode(const char* text) {
    if (!text) return 0;
    // Starts at 1 because position 0 is a null pointer, which strcmp must not receive. The bound
    // is inclusive, since MnemonicCount is itself a valid position.
    for (uint32_t n = 1; n <= MnemonicCount; ++n)
        if (std::strcmp(MnemonicTable[n], text) == 0) return n;
    // 0 can mean "not found" because no mnemonic has that number. It equals AsmOpDeleted, so
    // storing it unchecked as an opcode would mark the record as deleted.
    return 0;
}
