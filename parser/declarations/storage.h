// Running sizes and bit-field cursors of the three data sections.
#pragma once
#include <cstdint>

struct StorageState {
    uint32_t WritableDataSize = 0;
    uint32_t WritableDataFreeBits = 0;
    uint32_t ZeroFilledDataSize = 0;
    uint32_t ZeroFilledDataFreeBits = 0;
    uint32_t ReadOnlyDataSize = 0;
    uint32_t ReadOnlyDataFreeBits = 0;
};

extern StorageState Storage;

// Zeroes the six storage counters.
inline void ResetStorageCounters() { Storage = {}; }
