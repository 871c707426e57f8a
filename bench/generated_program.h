// Generated whole programs for the compile benchmarks: functions with loops,
// arithmetic and calls, classes with virtual functions and a few templates,
// and a C variant of the same program (structures with function pointers in
// place of classes, plain functions in place of templates) for C compilers.
#pragma once
#include <cstdint>
#include <string>

enum class ProgramDialect { Cpp, C };

// The program of about `lines` lines (whole blocks, then main): the same
// count and dialect always give the same bytes.
std::string GeneratedProgramText(int64_t lines, ProgramDialect dialect);

// Its path under /tmp ("vorel_program_N.cpp" or ".c"), written when the file
// there does not hold the same bytes; empty when it cannot be written.
std::string GeneratedProgramPath(int64_t lines, ProgramDialect dialect);
