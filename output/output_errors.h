// The diagnostics of the output stage: a temporary file that cannot be
// written (191) or read back (192), and the target file that cannot be
// written (194, naming the target file). None carries a source position.
#pragma once
#include <cstdint>
#include <cstdio>

// Reports `code` (191, 192 or 194) without a position; 194 names TargetFileName.
void ReportOutputError(uint32_t code);

// Reads the first `size` bytes of a temporary file into `bytes`; on failure
// reports 191 when bytes written to it before did not reach the file, else
// 192, and returns false.
bool ReadTempFileBack(std::FILE* file, void* bytes, uint32_t size);
