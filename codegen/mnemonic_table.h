// The mnemonic table: the n-th upper-case name is operation number n.
#pragma once
#include <cstdint>

constexpr uint32_t MnemonicCount = 533;
// Entry 0 is null; entries 1..533 are the mnemonic texts sent to the host encoder.
extern const char* const MnemonicTable[MnemonicCount + 1];

// Operation numbers the assembler and the code generators name directly.
enum MnemonicOpcode : uint32_t {
    MnADD = 8,
    MnAND = 9,
    MnCALL = 19,
    MnCMP = 58,
    MnDEC = 70,
    MnENTER = 73,
    MnFLD = 117,
    MnFSTP = 144,
    MnINC = 172,
    MnJCXZ = 188,
    MnJECXZ = 189,
    MnJA = 183,
    MnJAE = 184,
    MnJB = 185,
    MnJBE = 186,
    MnJE = 190,
    MnJG = 191,
    MnJGE = 192,
    MnJL = 193,
    MnJLE = 194,
    MnJNE = 200,
    MnJNZ = 208,
    MnJZ = 214,
    MnJMP = 215,
    MnLEA = 224,
    MnLEAVE = 225,
    MnLOOP = 235,
    MnLOOPNZ = 239,
    MnMOV = 244,
    MnMUL = 252,
    MnOR = 257,
    MnPOP = 264,
    MnPOPFD = 268,
    MnPUSH = 273,
    MnPUSHFD = 277,
    MnRET = 285,
    MnSAR = 291,
    MnSHL = 292,
    MnSHR = 293,
    MnSETA = 299,
    MnSETAE = 300,
    MnSETB = 301,
    MnSETBE = 302,
    MnSETE = 304,
    MnSETG = 305,
    MnSETGE = 306,
    MnSETL = 307,
    MnSETLE = 308,
    MnSETNE = 314,
    MnSTOSB = 341,
    MnSTOSW = 342,
    MnSTOSD = 343,
    MnSUB = 345,
    MnTEST = 350,
    MnUC2 = 351,
    MnXOR = 360,
};

// The text of an operation number 1..533, null otherwise.
const char* MnemonicText(uint32_t opcode);
// The operation number of an exact upper-case text, 0 when the table lacks it.
uint32_t FindMnemonicOpcode(const char* text);
