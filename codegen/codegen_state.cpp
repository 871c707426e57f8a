/*
 * Defines the one FunctionCodegen instance the generators share, starting from its defaults.
 */
#include "codegen/codegen_state.h"

FunctionCodegenState FunctionCodegen;
