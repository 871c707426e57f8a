// Writing and reading the precompiled-header file.
#pragma once
#include "core/error_record.h"
#include "output/output_services.h"

// Writes the whole compile state to the target file.
bool WritePrecompiledHeader(ErrorRecord& error);
