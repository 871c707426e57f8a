// The formatting of the host's printf for loaded programs: the usual
// conversions (d i u o x X c s p f F e E g G a A %) with flags, width and
// precision (also given as *), and the length modifiers h, hh, l and ll.
#pragma once
#include <cstdint>
#include <string>

#include "host/emulator_runner.h"

// Formats the program's format string at `format` with its variable
// arguments from argument index `firstArgument` on. False after failing the
// call (an unreadable string, %n, an unknown conversion, a width beyond reason).
bool FormatProgramText(HostCall& call, uint32_t format, uint32_t firstArgument, std::string& out);

// sprintf(buffer, format, ...) and snprintf(buffer, size, format, ...): the
// text and its NUL into the buffer (snprintf: at most size - 1 bytes of it and
// the NUL when size is not 0); both answer the whole text's length.
uint32_t HostSprintf(HostCall& call);
uint32_t HostSnprintf(HostCall& call);
