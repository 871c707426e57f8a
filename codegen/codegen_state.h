// Per-function state that the function-body, statement and expression code
// generators share while one function is generated.
#pragma once
#include <cstdint>

struct SymbolRecord;

struct FunctionCodegenState {
    // Bytes below EBP the function's frame covers; raised by expression temporaries.
    uint32_t CurrentFrameSize = 0;
    // The function is a member function: EBX holds `this` for its whole body.
    bool CurrentFunctionHasThis = false;
    // Return values stay pushed on the stack for the epilogue.
    bool CurrentFunctionKeepsValueOnStack = false;
    // The _asm line being translated: set for each line before the host's
    // parser runs; the parser's callbacks read them.
    SymbolRecord* CurrentAsmScope = nullptr;
    uint32_t CurrentAsmFile = 0;
    uint32_t CurrentAsmLine = 0;
    // 1 once the host's diagnostic callback answered stop during this line.
    uint8_t AsmStopFlag = 0;
};

extern FunctionCodegenState FunctionCodegen;

// Clears the per-function state before the next function is generated.
inline void ResetFunctionCodegenState() { FunctionCodegen = {}; }
