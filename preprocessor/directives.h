// The directive processor: the line after a '#' that starts a line.
#pragma once

struct PreprocessorState;

// Processes the directive whose '#' the lexer has just read. True: reading goes
// on after it; false: an error is stored in the state's error record.
bool ProcessDirective(PreprocessorState& state);
