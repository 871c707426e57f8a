// The test programs under tests/programs/: each a source with the output and
// exit status it must run with, listed in the folder's index.txt. The Windows
// tests compile and run the same files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace compiletest {

struct ProgramFile {
    std::string name;    // NAME.cpp, expected output in NAME.out
    int32_t status = 0;  // the exit status
    std::string what;    // what the program shows
    std::string source;  // the path of NAME.cpp
    std::string output;  // the bytes of NAME.out
};

// The folder of the test programs.
std::string ProgramsDirectory();

// The programs of the index, in its order; empty when it cannot be read.
std::vector<ProgramFile> ProgramFiles();

// The text of a file of the programs' folder; empty when it cannot be read.
std::string ProgramsFileText(const std::string& name);

}  // namespace compiletest
