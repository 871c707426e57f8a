#include "codegen/codegen_state.h"

uint32_t CurrentFrameSize = 0;
bool CurrentFunctionHasThis = false;
bool CurrentFunctionKeepsValueOnStack = false;

void ResetFunctionCodegenState() {
    CurrentFrameSize = 0;
    CurrentFunctionHasThis = false;
    CurrentFunctionKeepsValueOnStack = false;
}
