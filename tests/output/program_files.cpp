/*
 * Turns the index of the programs folder into a list of test cases, loading each expected output
 * into memory but keeping the source only as a path.
 */
#include "program_files.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace compiletest {

std::string ProgramsDirectory() { return VOREL_PROGRAMS_DIR; }

std::string ProgramsFileText(const std::string& name) {
    // Binary mode keeps the stored line ends, so expected output is compared byte for byte.
    std::ifstream in(ProgramsDirectory() + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// index line: NAME STATUS WHAT...; blank lines and lines starting with '#' are skipped.
std::vector<ProgramFile> ProgramFiles() {
    std::vector<ProgramFile> programs;
    std::istringstream index(ProgramsFileText("index.txt"));
    std::string line;
    while (std::getline(index, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ProgramFile p;
        // std::ws drops the blanks before the description: "loops 3 nested loops" gives loops, 3
        // and "nested loops".
        fields >> p.name >> p.status >> std::ws;
        std::getline(fields, p.what);
        p.source = ProgramsDirectory() + "/" + p.name + ".cpp";
        p.output = ProgramsFileText(p.name + ".out");
        programs.push_back(p);
    }
    return programs;
}

}  // namespace compiletest
