// The command-line tool of the stand-in host:
//   vorel compile FILE -o OUT [-I DIR]... [-g]
//   vorel run FILE [-I DIR]...
//   vorel dump FILE
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host_compile.h"
#include "host/program_runner.h"
#include "host/target_dump.h"
#include "host/target_image.h"

namespace {

const char* const kUsage =
    "usage: vorel compile FILE -o OUT [-I DIR]... [-g]\n"
    "       vorel run FILE [-I DIR]...\n"
    "       vorel dump FILE\n";

struct CommandLine {
    std::string command;
    std::string file;
    std::string output;
    HostCompileOptions compile;
};

int Usage(const char* problem) {
    std::fprintf(stderr, "vorel: %s\n%s", problem, kUsage);
    return 2;
}

// False with a message when an argument is unknown or a value is missing.
bool ParseArguments(int argc, char** argv, CommandLine& line, std::string& problem) {
    if (argc < 3) return (problem = "a command and a file are needed"), false;
    line.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue) {
            line.output = argv[++i];
        } else if (a == "-I" && hasValue) {
            line.compile.includeDirectories.push_back(argv[++i]);
        } else if (a.size() > 2 && a.compare(0, 2, "-I") == 0) {
            line.compile.includeDirectories.push_back(a.substr(2));
        } else if (a == "-g") {
            line.compile.debugInfo = true;
        } else if (!a.empty() && a[0] != '-' && line.file.empty()) {
            line.file = a;
        } else {
            return (problem = "unexpected argument " + a), false;
        }
    }
    if (line.file.empty()) return (problem = "no file given"), false;
    return true;
}

int Compile(const CommandLine& line) {
    if (line.output.empty()) return Usage("compile needs -o OUT");
    return CompileWithHost(line.file, line.output, line.compile) == 0 ? 0 : 1;
}

int Run(const CommandLine& line) {
    std::string target = line.file + ".krx.tmp";
    if (CompileWithHost(line.file, target, line.compile) != 0) return 1;
    ProgramRunResult result = RunTargetFile(target, ProgramRunOptions());
    std::remove(target.c_str());
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    std::fflush(stdout);
    if (!result.completed) {
        std::fprintf(stderr, "vorel: %s\n", result.error.c_str());
        return 125;
    }
    return result.exitStatus & 0xFF;
}

int Dump(const CommandLine& line) {
    std::ifstream in(line.file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vorel: cannot open %s\n", line.file.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TargetImage image;
    std::string error;
    if (!ReadTargetImage(bytes, image, error)) {
        std::fprintf(stderr, "vorel: %s: %s\n", line.file.c_str(), error.c_str());
        return 1;
    }
    std::string text = DumpTargetImage(image);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    std::string problem;
    if (!ParseArguments(argc, argv, line, problem)) return Usage(problem.c_str());
    if (line.command == "compile") return Compile(line);
    if (line.command == "run") return Run(line);
    if (line.command == "dump") return Dump(line);
    return Usage(("unknown command " + line.command).c_str());
}
