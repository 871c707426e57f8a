// The stand-in host's texts of its assembler errors.
#pragma once
#include "api/vorel.h"

// Error 135: the operand form cannot be encoded, or a jump target is out of range.
constexpr int32_t HostAsmErrorNotEncodable = 135;
// Error 20: an 8-bit reference to a symbol that another unit defines.
constexpr int32_t HostAsmErrorShortExternal = 20;

// Writes the GBK text of assembler error `number` (kind 2) into the buffer.
extern "C" int32_t VOREL_CDECL HostAsmErrorText(int32_t kind, int32_t number, int32_t p1,
                                                int32_t p2, char* buffer1024);
