#include "parser/declarations/storage.h"

uint32_t WritableDataSize = 0;
uint32_t WritableDataFreeBits = 0;
uint32_t ZeroFilledDataSize = 0;
uint32_t ZeroFilledDataFreeBits = 0;
uint32_t ReadOnlyDataSize = 0;
uint32_t ReadOnlyDataFreeBits = 0;

void ResetStorageCounters() {
    WritableDataSize = WritableDataFreeBits = 0;
    ZeroFilledDataSize = ZeroFilledDataFreeBits = 0;
    ReadOnlyDataSize = ReadOnlyDataFreeBits = 0;
}
