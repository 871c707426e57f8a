// Completion of a class after the "}" of its body: virtual-function slots,
// the implicit destructor, table-pointer words, virtual-base placement, size,
// abstractness, and the hand-off of the member functions defined in the class.
#pragma once
#include <cstdint>

#include "core/parse_outcome.h"

struct SymbolRecord;

// Completes `cls`, whose body has just been read. With `instanceFlag` (a
// template instance) only its virtual members are compiled at once. Returns 0,
// -1 when the host asked to stop after a reported error, or the negative
// result of the function-body compiler.
ParseOutcome CompleteClass(SymbolRecord* cls, uint8_t instanceFlag);
