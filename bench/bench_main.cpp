// The benchmark runner. With --write_generated_units=N,M,... it only writes
// the generated units of those line counts and prints "lines path" for each,
// so other tools can be timed on the same files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/generated_unit.h"

namespace {

const char WriteUnitsFlag[] = "--write_generated_units=";

// Writes the units of the comma-separated line counts; 0, or 1 when one fails.
int WriteUnits(const char* counts) {
    for (const char* p = counts; *p;) {
        char* end = nullptr;
        long long lines = std::strtoll(p, &end, 10);
        if (end == p || lines <= 0) {
            std::fprintf(stderr, "bad line count in %s\n", counts);
            return 1;
        }
        const std::string& path = GeneratedUnitPath(lines);
        if (path.empty()) {
            std::fprintf(stderr, "cannot write the unit of %lld lines\n", lines);
            return 1;
        }
        std::printf("%lld %s\n", lines, path.c_str());
        p = *end == ',' ? end + 1 : end;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], WriteUnitsFlag, sizeof WriteUnitsFlag - 1) == 0)
            return WriteUnits(argv[i] + sizeof WriteUnitsFlag - 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
