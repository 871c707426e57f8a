// Source text as a main file, compiled whole through CompileCppFile with the
// stand-in host's encoder and assembler-line parser (so function bodies and
// _asm lines become code) and with debug information, the include resolver
// serving a few fixed headers and those of the test programs and fixtures.
#include "compile_support.h"

namespace {

const fuzz::FixedHeader Headers[] = {
    {"types.h",
     "#ifndef TYPES_H\n#define TYPES_H\ntypedef unsigned int size_t;\n"
     "struct Pair { int first, second; };\nenum Colour { Red, Green = 4, Blue };\n"
     "#endif\n"},
    {"macros.h",
     "#pragma once\n#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#define CAT(a, b) a##b\n"
     "#define STR(x) #x\n#define EMPTY\n#define LIMIT 16\n"},
    {"stdio.h",
     "extern \"C\" {\nint printf(const char* format, ...);\nint puts(const char* text);\n}\n"},
    {"self.h", "#include \"self.h\"\nint nested;\n"},
};

std::string CompileText(const void* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("unit.cpp");
    fuzz::WriteFile(path, data, size);
    fuzz::CompileRequest request;
    request.source = path;
    request.debugInfo = 1;
    return fuzz::CompileThroughExport(request);
}

// A unit that compiles into a target file: bodies, virtual functions, a
// template, an _asm block, the fixed headers.
const char CanarySource[] =
    "#include \"types.h\"\n#include <macros.h>\n#include <stdio.h>\n"
    "namespace N { int counter = MAX(2, LIMIT); struct S { int a; S* next; int Get() { return a; } }; }\n"
    "using namespace N;\n"
    "struct Shape { virtual int area() { return 0; } virtual ~Shape() {} };\n"
    "struct Square : Shape { int side; int area() { return side * side; } };\n"
    "template<class T> struct Box { T value; T get() { return value; } };\nBox<int> box;\n"
    "int twice(int a) { int r; _asm {\n mov eax, a\n add eax, eax\n mov r, eax\n } return r; }\n"
    "int main() { Square s; s.side = 3; Pair p = {1, 2}; N::S n; n.a = counter;\n"
    "  printf(\"%d %d\\n\", s.area() + twice(p.second) + box.get() + n.Get(), LIMIT);\n"
    "  return Red; }\n";

// A unit with errors, recovered from.
const char CanaryWithErrors[] =
    "#include \"types.h\"\nenum { Anonymous = 3 };\nstruct { int x; } unnamed;\n"
    "int f(int a, int b = 10) { return a + b; }\nint bad = ;\nclass C : public N::S { };\n"
    "int g() { _asm mov eax, nowhere\n return f(1); }\n";

std::string RunCanary() {
    return CompileText(CanarySource, sizeof CanarySource - 1) +
           CompileText(CanaryWithErrors, sizeof CanaryWithErrors - 1);
}

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ServeHeaders(Headers, sizeof Headers / sizeof Headers[0]);
    // The test programs' runtime.h and the fixtures' headers, for the inputs taken from them.
    fuzz::ServeTreeHeaders(VOREL_SOURCE_TREE,
                           {"tests/programs", "tests/fixtures/directives", "tests/fixtures/directives/sys",
                            "tests/fixtures/include/src", "tests/fixtures/include/sys", "examples"});
    fuzz::MaybeWriteCanary(CanarySource, sizeof CanarySource - 1);
    // The clean unit must reach its target file, or the bodies are not being compiled.
    std::string clean = CompileText(CanarySource, sizeof CanarySource - 1);
    fuzz::RequireCleanCompile(clean, "the canary unit");
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CompileText(data, size);
    TheCanary.Check();
    return 0;
}
