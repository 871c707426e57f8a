// ParseOutcome: the result of every parse routine.
#pragma once
#include <cstdint>

//   0   parsed; its tokens stay consumed
//   n>0 not this construct; n tokens were read and all given back
//   -1  stop: an error was reported and the host asked to stop
//   -2  recognised but wrong: error stored, not yet reported
//   -3  end of input, or a fatal error already reported
using ParseOutcome = int32_t;

constexpr ParseOutcome ParseParsed = 0;
constexpr ParseOutcome ParseStop = -1;
constexpr ParseOutcome ParseWrong = -2;
constexpr ParseOutcome ParseEnd = -3;
