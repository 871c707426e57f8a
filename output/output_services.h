// What the translation unit and output stage offer the rest of the compiler:
// loading a precompiled header in place of an #include.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/error_record.h"

// Restores the compile state saved in an open precompiled-header file and puts
// the precompiled unit's file names into `fileNames` (handed over empty). Errors
// 265 (cut short), 266 (damaged), 267 (other version or debug setting) and 191
// go into `error` without a position, and then nothing of the compile state
// has changed. The caller closes the file.
bool ReadPrecompiledHeader(std::FILE* file, ErrorRecord& error,
                           std::vector<std::string>& fileNames);
