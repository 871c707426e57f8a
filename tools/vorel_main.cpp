// The command-line tool of the stand-in host:
//   vorel compile FILE -o OUT [-I DIR]... [-g] [--temp DIR] [--create-pch | --use-pch PCH --pch-header HEADER]
//   vorel run FILE [-I DIR]... [--temp DIR] [--max-instructions N] [--timeout SECONDS] [PCH options]
//   vorel dump FILE
//   vorel debug FILE --break LINE [--eval EXPR]... [-I DIR]... [the options of run]
// and on Windows, where programs run natively (run too) and debug is not available:
//   vorel exec TARGET
//   vorel inspect TARGET [--before-main] [--functions] [--in FUNCTION] [--eval EXPR]...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/diagnostic_sink.h"
#include "host/host_compile.h"
#include "host/host_paths.h"
#include "host/library_exports.h"
#include "host/private_directory.h"
#include "host/target_dump.h"
#include "host/target_image.h"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "host/native_debug.h"
#include "host/native_runner.h"
#else
#include "host/debug_session.h"
#include "host/program_runner.h"
#endif

namespace {

#ifndef VOREL_VERSION
#define VOREL_VERSION "unknown"
#endif

const char* const kUsage =
    "usage: vorel compile FILE -o OUT [-I DIR]... [-g] [--temp DIR] [PCH OPTIONS]\n"
#ifdef _WIN32
    "       vorel run FILE [-I DIR]... [-g] [--temp DIR] [--use-pch PCH --pch-header HEADER]\n"
    "       vorel exec TARGET\n"
    "       vorel inspect TARGET [--before-main] [--functions] [--in FUNCTION] [--eval EXPR]...\n"
    "       vorel dump FILE\n"
    "       vorel --help | --version\n"
    "run compiles into a private directory under --temp DIR (default: the user's temporary\n"
    "folder) and runs the program natively; exec runs a target file; inspect runs a target\n"
    "compiled with -g and answers expressions over its globals before and after main\n"
#else
    "       vorel run FILE [-I DIR]... [-g] [--temp DIR] [LIMITS] [--use-pch PCH --pch-header HEADER]\n"
    "       vorel dump FILE\n"
    "       vorel debug FILE --break LINE [--eval EXPR]... [-I DIR]... [--temp DIR] [LIMITS]\n"
    "                   [--use-pch PCH --pch-header HEADER]\n"
    "       vorel --help | --version\n"
    "run and debug compile into a private directory under --temp DIR (default $TMPDIR or /tmp)\n"
    "limits of a run on the emulator (0: none):\n"
    "  --max-instructions N  stop after N instructions (counting them is slower; default 0)\n"
    "  --timeout SECONDS     stop after SECONDS (default 60)\n"
#endif
    "diagnostics read FILE:LINE:COLUMN: error N: TEXT, with FILE:LINE:COLUMN: note: lines\n"
    "under it; --msvc-diagnostics prints FILE(LINE,COLUMN): error N: TEXT instead\n"
    "a run that does not complete ends with status 125 (128 + the signal when interrupted)\n"
    "precompiled headers:\n"
    "  --create-pch          compile: FILE is a header; OUT receives its precompiled header\n"
    "  --use-pch PCH --pch-header HEADER\n"
    "                        load PCH in place of the #include that resolves to HEADER\n"
    "                        (the including file's directory or an -I directory joined\n"
    "                        with the name); it must come before every other token, and\n"
    "                        PCH must have been made with the same -g setting\n";

struct CommandLine {
    std::string command;
    std::string file;
    std::string output;
    HostCompileOptions compile;
    uint32_t breakLine = 0;  // 0: none given
    std::vector<std::string> expressions;
#ifndef _WIN32
    ProgramRunOptions run;  // the emulator's limits
#endif
};

// A decimal number no greater than `most`; false when the text is none.
bool DecimalNumber(const char* text, uint64_t most, uint64_t& value) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    unsigned long long number = std::strtoull(text, &end, 10);
    if (*end != '\0' || number > most) return false;
    value = number;
    return true;
}

// A line number of --break; 0 when the text is none.
uint32_t LineNumber(const char* text) {
    uint64_t line = 0;
    return DecimalNumber(text, 0xFFFFFFFFu, line) ? static_cast<uint32_t>(line) : 0;
}

int Usage(const char* problem) {
    std::fprintf(stderr, "vorel: %s\n%s", problem, kUsage);
    return 2;
}

// False with a message when the precompiled-header options do not form one
// mode: create only for compile, use with both its paths, never both modes.
bool PchOptionsFit(const CommandLine& line, std::string& problem) {
    const HostCompileOptions& o = line.compile;
    bool uses = !o.pchFile.empty() || !o.pchHeader.empty();
    if (o.createPch && uses) return (problem = "--create-pch excludes --use-pch and --pch-header"), false;
    if (o.createPch && line.command != "compile") return (problem = "--create-pch is for compile"), false;
    if (uses && (o.pchFile.empty() || o.pchHeader.empty()))
        return (problem = "--use-pch and --pch-header go together"), false;
    return true;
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
        } else if (a == "--break" && hasValue) {
            line.breakLine = LineNumber(argv[++i]);
            if (line.breakLine == 0) return (problem = "--break needs a line number"), false;
        } else if (a == "--eval" && hasValue) {
            line.expressions.push_back(argv[++i]);
#ifndef _WIN32
        } else if (a == "--max-instructions" && hasValue) {
            if (!DecimalNumber(argv[++i], UINT64_MAX, line.run.instructionBudget))
                return (problem = "--max-instructions needs a number (0: no limit)"), false;
        } else if (a == "--timeout" && hasValue) {
            if (!DecimalNumber(argv[++i], UINT64_MAX / 1000000, line.run.timeLimitSeconds))
                return (problem = "--timeout needs a number of seconds (0: no limit)"), false;
#endif
        } else if (a == "--temp" && hasValue) {
            line.compile.temporaryDirectory = argv[++i];
        } else if (a == "--msvc-diagnostics") {
            line.compile.msvcDiagnostics = true;
        } else if (a == "-g") {
            line.compile.debugInfo = true;
        } else if (a == "--create-pch") {
            line.compile.createPch = true;
        } else if (a == "--use-pch" && hasValue) {
            line.compile.pchFile = argv[++i];
        } else if (a == "--pch-header" && hasValue) {
            line.compile.pchHeader = argv[++i];
        } else if (!a.empty() && a[0] != '-' && line.file.empty()) {
            line.file = a;
        } else {
            return (problem = "unexpected argument " + a), false;
        }
    }
    if (line.file.empty()) return (problem = "no file given"), false;
    return PchOptionsFit(line, problem);
}

int Compile(const CommandLine& line) {
    if (line.output.empty()) return Usage("compile needs -o OUT");
    return CompileWithHost(line.file, line.output, line.compile) == 0 ? 0 : 1;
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

// The target of run and debug and the compile's temporary files go to a
// private directory (made under --temp DIR when given), never beside the
// source: runs at once never meet, and a read-only source folder is fine.
// `options` receives the directory as the compile's temporary folder.
bool PrivateTarget(const CommandLine& line, PrivateDirectory& directory,
                   HostCompileOptions& options, std::string& target) {
    std::string error;
    if (!directory.Create(line.compile.temporaryDirectory, error)) {
        std::fprintf(stderr, "vorel: %s\n", error.c_str());
        return false;
    }
    options = line.compile;
    options.temporaryDirectory = directory.Path();
    target = directory.File(PathFileName(line.file) + ".krx");
    for (const std::string& temporary : TemporaryFilePaths(target, options))
        directory.File(PathFileName(temporary));
    return true;
}

#ifdef _WIN32
// Programs run natively, in this process's memory with the C runtime's functions.
int RunTarget(const CommandLine&, const std::string& target) { return RunTargetFileAndReport(target); }

// The Windows build has no emulator to stop a program at a line.
int Debug(const CommandLine& line) {
    std::fprintf(stderr, "vorel: %s needs the emulator, which the Windows tool lacks (use inspect)\n%s",
                 line.command.c_str(), kUsage);
    return 2;
}
#else
// The run's options as the tool runs a program: its output printed as it is
// written, an interrupt (Ctrl-C, SIGTERM) stopping it between slices.
ProgramRunOptions ToolRunOptions(const CommandLine& line) {
    ProgramRunOptions options = line.run;
    options.streamOutput = [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    options.keepGoing = []() { return PendingInterrupt() == 0; };
    return options;
}

// The exit status of a run that did not complete: 128 + the signal when it
// was interrupted, as a shell reports it, 125 otherwise.
int FailedRunStatus() { return PendingInterrupt() ? 128 + PendingInterrupt() : 125; }

// Programs run on the emulator; their output is printed as they write it.
int RunTarget(const CommandLine& line, const std::string& target) {
    DeferInterrupts(true);
    ProgramRunResult result = RunTargetFile(target, ToolRunOptions(line));
    DeferInterrupts(false);
    std::fflush(stdout);
    if (!result.completed) {
        std::fprintf(stderr, "vorel: %s\n", GbkToUtf8(result.error.c_str()).c_str());
        return FailedRunStatus();
    }
    return result.exitStatus & 0xFF;
}

// How deep the tool shows class objects inside class objects.
constexpr int kShownDepth = 3;

// An answer as the tool prints it: for a class object also its members
// (bases first, as the member-name queries give them: "{Base}") with their
// values, nested classes `depth` levels deep.
std::string ShownAnswer(const DebugSession& session, const std::string& expression, int depth) {
    DebugAnswer answer = session.Evaluate(expression);
    std::string shown = FormatDebugAnswer(answer, session.Machine());
    std::string named = DescribeNamedType(answer, session.Machine());
    const std::string prefix = "members: ";
    if (answer.result != 2 || named.compare(0, prefix.size(), prefix) != 0) return shown;
    if (depth == 0) return shown + " = {...}";
    std::string members;
    for (size_t at = prefix.size(); at < named.size();) {
        size_t end = named.find(", ", at);
        if (end == std::string::npos) end = named.size();
        std::string name = named.substr(at, end - at);
        bool base = name.size() > 2 && name.front() == '{' && name.back() == '}';
        if (base) name = name.substr(1, name.size() - 2);
        std::string value = ShownAnswer(
            session, base ? "(" + name + ")(" + expression + ")" : "(" + expression + ")." + name,
            depth - 1);
        size_t equals = value.find(" = ");
        members += (members.empty() ? "" : ", ") + name + " = " +
                   (equals == std::string::npos ? "?" : value.substr(equals + 3));
        at = end + 2;
    }
    return shown + " = { " + members + " }";
}

// Compiles with debug information, runs to the line and prints the function
// at the stop and each expression's answer.
int Debug(const CommandLine& line) {
    if (line.breakLine == 0) return Usage("debug needs --break LINE");
    PrivateDirectory directory;
    HostCompileOptions options;
    std::string target;
    if (!PrivateTarget(line, directory, options, target)) return 1;
    options.debugInfo = true;
    if (CompileWithHost(line.file, target, options) != 0) return 1;
    std::string error;
    DebugSession session;
    DeferInterrupts(true);
    bool stopped = session.StopAtLine(target, line.breakLine, ToolRunOptions(line), error, line.file);
    DeferInterrupts(false);
    if (!stopped) {
        std::fprintf(stderr, "vorel: %s\n", GbkToUtf8(error.c_str()).c_str());
        return PendingInterrupt() ? FailedRunStatus() : 1;
    }
    if (session.StopLine() != line.breakLine)
        std::printf("line %u has no code; stopped at line %u\n", line.breakLine, session.StopLine());
    FunctionAnswer function = DebugSession::FunctionAt(session.StopAddress());
    std::printf("stopped at 0x%08X in %s (start 0x%08X, %u bytes, %s)\n", session.StopAddress(),
                function.size ? GbkToUtf8(function.name.c_str()).c_str() : "no known function", function.start,
                function.size, function.convention == 2 ? "_cdecl" : "_stdcall");
    for (const std::string& expression : line.expressions)
        std::printf("%s: %s\n", expression.c_str(),
                    GbkToUtf8(ShownAnswer(session, Utf8ToGbk(expression.c_str()), kShownDepth).c_str())
                        .c_str());
    return 0;
}
#endif

// Compiles to a target in a private directory, runs it, removes both.
int Run(const CommandLine& line) {
    PrivateDirectory directory;
    HostCompileOptions options;
    std::string target;
    if (!PrivateTarget(line, directory, options, target)) return 1;
    if (CompileWithHost(line.file, target, options) != 0) return 1;
    return RunTarget(line, target);
}

#ifdef _WIN32
// The arguments as GBK bytes, whatever the process's ANSI code page: from the
// UTF-16 command line. Empty when it cannot be had (argv is used then).
std::vector<std::string> GbkArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int k = 0; k < count; ++k) {
        int bytes = WideCharToMultiByte(936, 0, wide[k], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
        if (bytes > 0) WideCharToMultiByte(936, 0, wide[k], -1, &text[0], bytes, nullptr, nullptr);
        text.resize(std::strlen(text.c_str()));
        arguments.push_back(text);
    }
    LocalFree(wide);
    return arguments;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as on Linux: no CR before each LF of what is printed,
    // texts in UTF-8 (which a console shows as such), arguments read as GBK.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    static std::vector<std::string> arguments = GbkArguments();
    static std::vector<char*> pointers;
    if (static_cast<int>(arguments.size()) == argc) {
        for (std::string& a : arguments) pointers.push_back(&a[0]);
        pointers.push_back(nullptr);
        argv = pointers.data();
    }
    if (argc == 3 && std::strcmp(argv[1], "exec") == 0) return RunTargetFileAndReport(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "inspect") == 0) return InspectCommand(argc, argv);
#endif
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vorel %s (the Vorel compiler library's stand-in host)\n", VOREL_VERSION);
        return 0;
    }
    CommandLine line;
    std::string problem;
    if (!ParseArguments(argc, argv, line, problem)) return Usage(problem.c_str());
    std::string error;
    if (!LoadLibraryExports(error)) {
        std::fprintf(stderr, "vorel: %s\n", error.c_str());
        return 1;
    }
    if (line.command == "compile") return Compile(line);
    if (line.command == "run") return Run(line);
    if (line.command == "dump") return Dump(line);
    if (line.command == "debug") return Debug(line);
    return Usage(("unknown command " + line.command).c_str());
}
