// Generated GBK source units for the front-end benchmarks: declarations,
// macros, conditional groups and function definitions that read the same in
// this dialect and in plain C, so a C compiler can be timed on the same file.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// The text of the unit of exactly `lines` lines (each ending in LF). The same
// count always gives the same bytes. Identifiers, comments and string
// literals hold GBK characters whose two bytes are both 0xA1 or above, so no
// byte of them reads as ASCII punctuation to a byte-oriented C lexer.
std::string GeneratedUnitText(int64_t lines);

// Appends `line` with every '@' replaced by `index`, and its LF: one line of a
// generated block.
void AppendLine(std::string& text, const char* line, const std::string& index);

// The path of the unit of `lines` lines under /tmp, written when the file
// there does not already hold the same bytes (same size and hash); empty
// when it cannot be written. Remembered for the rest of the process.
const std::string& GeneratedUnitPath(int64_t lines);

// Gives the front end the stand-in host's number callback for its lifetime:
// array bounds and #if lines of the units hold number literals.
struct UnitNumberCallback {
    UnitNumberCallback();
    ~UnitNumberCallback();
};

// The number of tokens the token source delivers for the file at `path`
// (directives taken, macros expanded, function bodies included); -1 when the
// file cannot be opened or a preprocessing error stops it. The preprocessor
// is left as the end of the file left it (ResetPreprocessor clears it).
int64_t CountSourceTokens(const std::string& path);

// The unit of state.range(0) lines for a benchmark; empty, with the benchmark
// marked failed, when it cannot be written.
const std::string& BenchmarkUnitPath(benchmark::State& state);

// The lines_per_second and tokens_per_second counters of a benchmark that read
// the unit of `lines` lines, `tokens` tokens, once per iteration.
void SetUnitRates(benchmark::State& state, int64_t lines, int64_t tokens);
