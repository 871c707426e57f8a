// The benchmark runner. With --write_generated_units=N,M,... it only writes
// the generated units of those line counts and prints "lines path" for each,
// so other tools can be timed on the same files. With
// --write_generated_programs=N,M,... it writes the generated programs and
// prints "lines C++-path C-path" for each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/generated_program.h"
#include "bench/generated_unit.h"

namespace {

const char WriteUnitsFlag[] = "--write_generated_units=";
const char WriteProgramsFlag[] = "--write_generated_programs=";

// Calls `write` for each of the comma-separated line counts; 0, or 1 when
// a count is bad or `write` fails.
template <class Write>
int ForEachCount(const char* counts, Write write) {
    for (const char* p = counts; *p;) {
        char* end = nullptr;
        long long lines = std::strtoll(p, &end, 10);
        if (end == p || lines <= 0) {
            std::fprintf(stderr, "bad line count in %s\n", counts);
            return 1;
        }
        if (!write(lines)) return 1;
        p = *end == ',' ? end + 1 : end;
    }
    return 0;
}

int WritePrograms(const char* counts) {
    return ForEachCount(counts, [](long long lines) {
        std::string cpp = GeneratedProgramPath(lines, ProgramDialect::Cpp);
        std::string c = GeneratedProgramPath(lines, ProgramDialect::C);
        if (cpp.empty() || c.empty()) {
            std::fprintf(stderr, "cannot write the program of %lld lines\n", lines);
            return false;
        }
        std::printf("%lld %s %s\n", lines, cpp.c_str(), c.c_str());
        return true;
    });
}

// Writes the units of the comma-separated line counts; 0, or 1 when one fails.
int WriteUnits(const char* counts) {
    return ForEachCount(counts, [](long long lines) {
        const std::string& path = GeneratedUnitPath(lines);
        if (path.empty()) {
            std::fprintf(stderr, "cannot write the unit of %lld lines\n", lines);
            return false;
        }
        std::printf("%lld %s\n", lines, path.c_str());
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], WriteUnitsFlag, sizeof WriteUnitsFlag - 1) == 0)
            return WriteUnits(argv[i] + sizeof WriteUnitsFlag - 1);
        else if (std::strncmp(argv[i], WriteProgramsFlag, sizeof WriteProgramsFlag - 1) == 0)
            return WritePrograms(argv[i] + sizeof WriteProgramsFlag - 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
