// The stand-in host's assembler-line parser: one `_asm` line in Intel syntax
// into a HostAsmRecord, the names in it resolved through the library's callbacks.
//
// What the record holds:
//   mnemonic  upper case, one of the library's instruction names; empty for a
//             line without an instruction; "`數據" for db, dw and dd data
//             (byte count at offset 36, the bytes from offset 40)
//   prefixes  LOCK 1, REP/REPE/REPZ 2, REPNE/REPNZ 3; FS: adds 4, GS: adds 8
//   operands  1/2/3 general registers (base: EAX 1 EBX 2 ECX 4 EDX 8 ESI 16
//             EDI 32 ESP 64 EBP 128, AL BL CL DL 1 2 4 8), 18 AH BH CH DH
//             (1 2 4 8), 14 ST(i), 15 XMMi, 16 MMi, 17 segment registers;
//             memory 9 byte, 8 word, 7 dword, 6 qword, 5 tbyte, 10 xmmword,
//             4 no size (base, index, scale, displacement in value, a symbol
//             in extra); immediates 13/12/11 by the size of the first operand;
//             code targets 22 (size left to the library), 23 short, 24 near,
//             naming a function's or label's record in extra, the addend in value.
// Names: a local or parameter is [EBP+offset]; a data member alone is
// [EBX+offset] (`this`), after an object or address its offset is added;
// an enumerator is its value; a variable, function or label is its record.
// Numbers: C notation (0x1F, 017, 31, U/L suffixes), assembler notation
// (1Fh, 17o, 31d, 101b) and characters ('A').
#pragma once
#include <cstddef>

#include "api/vorel.h"

// The longest line read; a longer one is refused.
constexpr size_t MaxAsmLineLength = 1023;

// HostAsmParserFn: 0 with the record filled; -1 after an error reported
// through `reportError`; -2 for data longer than 32 bytes; -3 for data that
// uses an address. Numbers go through the host's number callback.
extern "C" int32_t VOREL_CDECL HostParseAsmLine(const char* line, HostAsmRecord* record,
                                                ReportAsmErrorFn reportError,
                                                ResolveAsmIdentifierFn resolveIdentifier,
                                                ResolveAsmMemberFn resolveMember,
                                                GetAsmSymbolAddressFn symbolAddress,
                                                ResolveAsmTypeSizeFn typeSize);
