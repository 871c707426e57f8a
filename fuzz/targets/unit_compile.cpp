// Source text as a main file through the preprocessor and the namespace-level
// parse of the whole unit, with an include resolver that serves a few fixed
// headers. Function bodies are skipped as the compile does until the body
// compiler is built; no code is generated.
#include <cstring>

#include "declarations/unit_loop.h"
#include "fuzz_support.h"
#include "host/number_value.h"
#include "preprocessor/token_source.h"

namespace {

struct FixedHeader {
    const char* name;
    const char* text;
};

// The headers the resolver knows, by include name (quoted or angle).
const FixedHeader Headers[] = {
    {"types.h",
     "#ifndef TYPES_H\n#define TYPES_H\ntypedef unsigned int size_t;\n"
     "typedef struct Pair { int first, second; } Pair;\nenum Colour { Red, Green = 4, Blue };\n"
     "#endif\n"},
    {"macros.h",
     "#pragma once\n#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#define CAT(a, b) a##b\n"
     "#define STR(x) #x\n#define EMPTY\n#define LIMIT 16\n"},
    {"stdio.h",
     "extern \"C\" {\nint printf(const char* format, ...);\nint puts(const char* text);\n}\n"},
    {"self.h", "#include \"self.h\"\nint nested;\n"},
};

std::vector<std::string> HeaderPaths;

extern "C" int32_t VOREL_CDECL ResolveFixedHeader(const char*, const char* name, char* buffer512,
                                                  int32_t) {
    for (size_t i = 0; i < sizeof Headers / sizeof Headers[0]; ++i)
        if (std::strcmp(name, Headers[i].name) == 0) {
            std::strcpy(buffer512, HeaderPaths[i].c_str());
            return 1;
        }
    return 0;
}

// Every table a compile starts from, and the host callbacks of this target.
void ResetAll() {
    ResetPreprocessor();
    units::ResetAsTheDriverDoes();
    AnonymousNameCounter = 0;
    fuzz::Diagnostics.clear();
    DiagnosticCallback = fuzz::RecordDiagnostic;
    IncludeResolver = ResolveFixedHeader;
    NumberValueCallback = HostNumberValue;
}

// The compile of the unit at `path`: its outcome, what the host was told and
// the tree it left. (With the exported driver this becomes one CompileCppFile
// call on the same path with the same callbacks.)
std::string CompileUnit(const std::string& path) {
    ResetAll();
    units::ArmedNestingGuard guard;
    ParseOutcome outcome = ParseEnd;
    if (OpenMainSourceFile(path.c_str())) outcome = units::RunUnitLoop();
    std::string result = "outcome " + std::to_string(outcome) + "\n" + fuzz::Diagnostics +
                         fuzz::TreeText();
    ResetAll();
    return result;
}

std::string CompileText(const void* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("unit.cpp");
    fuzz::WriteFile(path, data, size);
    return CompileUnit(path);
}

const char CanarySource[] =
    "#include \"types.h\"\n#include <macros.h>\n"
    "namespace N { int counter = MAX(2, LIMIT); struct S { int a; S* next; }; }\n"
    "using namespace N;\nenum { Anonymous = 3 };\nstruct { int x; } unnamed;\n"
    "template<class T> struct Box { T value; };\nBox<int> box;\n"
    "int f(int a, int b = 10) { return a + b; }\nint bad = ;\nclass C : public N::S { };\n";

std::string RunCanary() { return CompileText(CanarySource, sizeof CanarySource - 1); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const FixedHeader& h : Headers) {
        HeaderPaths.push_back(fuzz::ScratchPath(h.name));
        fuzz::WriteFile(HeaderPaths.back(), h.text, std::strlen(h.text));
    }
    fuzz::MaybeWriteSeed(CanarySource, sizeof CanarySource - 1);
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CompileText(data, size);
    TheCanary.Check();
    return 0;
}
