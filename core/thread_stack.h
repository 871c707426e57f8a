// What the system says about the calling thread's stack.
#pragma once
#include <cstdint>

// The lowest address of the calling thread's stack (the stack grows towards
// it), or 0 when the system does not tell.
uintptr_t ThreadStackLowAddress();
