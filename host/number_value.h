// The stand-in host's number callback: assembler-notation literals to values.
#pragma once
#include "api/vorel.h"

// NumberValueCallbackFn. Reads "1Fh" (hex), "17o" (octal), "123d" or "0"
// (decimal) for kinds 1 to 4 into a 32-bit integer, and a decimal floating
// literal for kind 5 (float bits) or 6 (double). False for text it cannot read
// or an integer that does not fit in 32 bits.
extern "C" int32_t VOREL_CDECL HostNumberValue(const char* literal, void* value8, int32_t kind);
