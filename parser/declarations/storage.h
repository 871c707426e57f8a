// Running sizes and bit-field cursors of the three data sections.
#pragma once
#include <cstdint>

extern uint32_t WritableDataSize;
extern uint32_t WritableDataFreeBits;
extern uint32_t ZeroFilledDataSize;
extern uint32_t ZeroFilledDataFreeBits;
extern uint32_t ReadOnlyDataSize;
extern uint32_t ReadOnlyDataFreeBits;

// Zeroes the six storage counters.
void ResetStorageCounters();
