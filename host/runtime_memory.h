// Host functions on the loaded program's memory that keep no state: the C
// string and memory functions, with the readers the other host functions share.
// Each takes its _cdecl arguments from the call and fails the call (ending the
// run) when it would touch memory the program does not have.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/emulator_runner.h"

// The longest string or block a host function reads or writes at once.
constexpr uint32_t HostBlockLimit = 1u << 24;

// A NUL-terminated string of the program (without its NUL); false when it
// leaves memory or runs past HostBlockLimit.
bool ReadProgramString(HostCall& call, uint32_t address, std::string& out);
bool ReadProgramBytes(HostCall& call, uint32_t address, uint32_t count, std::vector<uint8_t>& out);
bool WriteProgramBytes(HostCall& call, uint32_t address, const void* bytes, uint32_t count);
std::string HexAddress(uint32_t address);

uint32_t HostStrlen(HostCall& call);
uint32_t HostStrcpy(HostCall& call);
uint32_t HostStrcat(HostCall& call);
uint32_t HostStrcmp(HostCall& call);
uint32_t HostStrncmp(HostCall& call);
uint32_t HostStrncpy(HostCall& call);
uint32_t HostStrncat(HostCall& call);
uint32_t HostStrchr(HostCall& call);
uint32_t HostStrrchr(HostCall& call);
uint32_t HostStrstr(HostCall& call);
// atoi and atol alike (a long has 32 bits): white space, a sign, decimal
// digits; the value wraps as the 32-bit result would.
uint32_t HostAtoi(HostCall& call);
uint32_t HostMemset(HostCall& call);
// memcpy and memmove alike: the source is read whole before the target is written.
uint32_t HostMemmove(HostCall& call);
uint32_t HostMemcmp(HostCall& call);
