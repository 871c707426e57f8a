// Writing and reading the precompiled-header file.
#pragma once
#include "core/error_record.h"
#include "output/output_services.h"

// Writes the whole compile state to the target file: the record tree, the
// counters, the file names, the literal pools, the line, relocation, slot and
// virtual-base tables, the three temporary files, the macros and the global
// construction and destruction statements. A failure (191, 192, 194, no
// location) is reported here and left in `error`; the result is then false.
bool WritePrecompiledHeader(ErrorRecord& error);
