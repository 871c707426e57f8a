// Where a function's frame is built: the code generator's prologue (ENTER, or
// PUSH EBP / MOV EBP, ESP / SUB ESP with the stack probe loop of a large
// frame), then the saves of registers it keeps and the store of a `this`
// passed in a register. A debugger stops past it, so that parameters, locals
// and `this` read as the function sees them.
#pragma once
#include <cstdint>
#include <vector>

// The position just past the frame setup that starts at `position` of the
// code, never beyond `limit`; `position` itself when no prologue starts there.
uint32_t PastFrameSetup(const std::vector<uint8_t>& code, uint32_t position, uint32_t limit);
