// The Windows host as a debugger of a natively loaded program: the target
// file (compiled with debug information) is placed in this process's own
// memory, the library's debugger services load its debug information from
// there, and the tool asks them about the program's functions and globals
// before main runs (after the global constructions) and after it returned
// (before the global destructions).
//
//   vorel inspect TARGET [--before-main] [--functions] [--in FUNCTION] [--eval EXPR]...
//
// An expression is evaluated in main's scope, or in that of the function an
// earlier --in names (its qualified name, as --functions lists it), so that a
// static local of that function can be named.
#pragma once
#ifdef _WIN32
#include <string>
#include <vector>

struct InspectExpression {
    std::string function;  // the scope's function; empty: main's
    std::string text;
};

struct InspectOptions {
    std::string targetPath;
    bool beforeMain = false;  // answer before main as well as after it
    bool functions = false;   // list what the address queries say about each global function
    std::vector<InspectExpression> expressions;
};

// Parses the command's arguments (after "inspect"); false with a message.
bool ParseInspectArguments(int argc, char** argv, int first, InspectOptions& options,
                           std::string& problem);
// Runs the inspection, printing the program's output and the answers;
// returns the tool's exit status (0, or 1 when a step failed).
int InspectTargetFile(const InspectOptions& options);
// The command as the tool's main calls it: argv[1] is "inspect".
int InspectCommand(int argc, char** argv);

#endif
