// A header's text compiled in create mode into a precompiled header, then a
// unit that includes it compiled twice: loading that precompiled header, and
// including the header's text. Both must give the same result, diagnostics
// and target bytes (without debug information); a difference stops the run.
#include "compile_support.h"

namespace {

// The canary header: a record of every kind the precompiled header keeps.
const char CanaryHeader[] =
    "#define SQUARE(x) ((x) * (x))\n#define LIMIT 10\n"
    "namespace geo { enum Color { Red, Green = 5, Blue };\n"
    "  struct Shape { int id; virtual int area() const { return id; } virtual ~Shape() {} };\n"
    "  struct Square : Shape { int side; int area() const { return side * side; } }; }\n"
    "class Base { public: virtual int f() { return 1; } int b; };\n"
    "class Derived : public virtual Base { public: int f() { return 2; } int d; };\n"
    "template <class T> struct Box { T value; T get() { return value; } };\n"
    "template <class T> T twice(T x) { return x + x; }\n"
    "inline int add(int a, int b) { return a + b; }\n"
    "Box<char> charBox;\nint table[3] = {1, 2, LIMIT};\nconst char* greeting = \"hello\";\n"
    "double ratio = 2.5;\ntypedef unsigned int uint;\nstruct Flags { unsigned a : 3; };\n"
    "union Bits { int whole; char part; };\nstatic int hidden = SQUARE(3);\n"
    "int counter() { static int n; return ++n; }\nusing namespace geo;\n";

// The unit: the include first, then code of its own.
const char Unit[] = "#include \"header.h\"\nint unitOwn = 7;\nint main() { return unitOwn; }\n";

std::string HeaderPath, UnitPath, PchFile;

// The header compiled on its own in create mode; false when it does not compile.
bool MakePch(std::vector<uint8_t>& pch) {
    fuzz::CompileRequest request;
    request.source = HeaderPath;
    request.target = PchFile;
    request.pchPath = PchFile.c_str();  // with no header name: create mode
    std::string result = fuzz::CompileThroughExport(request, &pch);
    return result.rfind("result 0 ", 0) == 0 && !pch.empty();
}

// The unit compiled with the precompiled header (when given) or with the header's text.
std::string CompileUnit(const std::vector<uint8_t>* pch) {
    fuzz::CompileRequest request;
    request.source = UnitPath;
    if (pch) {
        fuzz::WriteFile(PchFile, pch->data(), pch->size());
        request.pchHeaderName = HeaderPath.c_str();  // the resolved path of the include
        request.pchPath = PchFile.c_str();
    }
    return fuzz::CompileThroughExport(request);
}

// Both compiles of the unit over `header`; "no header" when it does not compile alone.
std::string CompareOver(const void* header, size_t size) {
    fuzz::WriteFile(HeaderPath, header, size);
    std::vector<uint8_t> pch;
    if (!MakePch(pch)) return "no header";
    std::string included = CompileUnit(nullptr), loaded = CompileUnit(&pch);
    if (included != loaded) {
        std::fprintf(stderr, "the precompiled header gives another unit\n--- with the text:\n%s"
                             "--- with the precompiled header:\n%s", included.c_str(), loaded.c_str());
        std::abort();
    }
    return included;
}

std::string RunCanary() { return CompareOver(CanaryHeader, sizeof CanaryHeader - 1); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzz::FixedHeader header = {"header.h", CanaryHeader};
    fuzz::ServeHeaders(&header, 1);
    HeaderPath = fuzz::ServedHeaders[0].path;
    UnitPath = fuzz::ScratchPath("unit.cpp");
    PchFile = fuzz::ScratchPath("header.pch");
    fuzz::WriteFile(UnitPath, Unit, sizeof Unit - 1);
    fuzz::MaybeWriteCanary(CanaryHeader, sizeof CanaryHeader - 1);
    // The canary header must compile and give a unit with a target file.
    std::string clean = RunCanary();
    fuzz::RequireCleanCompile(clean, "the canary unit over its header");
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CompareOver(data, size);
    TheCanary.Check();
    return 0;
}
