// Per-function state that the function-body, statement and expression code
// generators share while one function is generated.
#pragma once
#include <cstdint>

// Bytes below EBP the function's frame covers; raised by expression temporaries.
extern uint32_t CurrentFrameSize;
// The function is a member function: EBX holds `this` for its whole body.
extern bool CurrentFunctionHasThis;
// Return values stay pushed on the stack for the epilogue.
extern bool CurrentFunctionKeepsValueOnStack;

// Clears the per-function state before the next function is generated.
void ResetFunctionCodegenState();
