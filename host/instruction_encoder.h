// The stand-in host's instruction encoder: turns one HostAsmRecord into x86
// machine code (32-bit mode) and says where its relocatable fields lie.
//
// Operand kinds understood, beyond those the library sends:
//   5  80-bit memory (tbyte)        10  128-bit memory (xmmword)
//   15 XMM register (base = 0..7)   16  MMX register (base = 0..7)
//   17 segment register (base: ES 0, CS 1, SS 2, DS 3, FS 4, GS 5)
//   18 high 8-bit register (base: AH 1, BH 2, CH 4, DH 8)
// Prefix word: first field 1 LOCK, 2 REP (REPE for CMPS and SCAS), 3 REPNE;
// second field 4 an FS and 8 a GS segment override.
#pragma once
#include "api/vorel.h"

// Encodings are remembered by the shape of their record (host/encoding_cache.h).
extern "C" int32_t VOREL_CDECL HostEncodeInstruction(
    const HostAsmRecord* record, uint32_t codePosition, uint32_t* targetA, uint32_t* offsetA,
    uint32_t* targetB, uint32_t* offsetB, uint32_t* codeFieldOffset,
    uint8_t* codeFieldIsRelative, uint8_t* buffer32);

// The same answers, always worked out by the encoder itself and not remembered.
extern "C" int32_t VOREL_CDECL HostEncodeInstructionUncached(
    const HostAsmRecord* record, uint32_t codePosition, uint32_t* targetA, uint32_t* offsetA,
    uint32_t* targetB, uint32_t* offsetB, uint32_t* codeFieldOffset,
    uint8_t* codeFieldIsRelative, uint8_t* buffer32);
