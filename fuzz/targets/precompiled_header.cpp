// A precompiled-header file, handed through CompileCppFile to the #include
// of its header at the start of a unit, then the rest of the unit compiled
// over whatever it restored into a target file.
#include "compile_support.h"

namespace {

const char Header[] =
    "#define SQUARE(x) ((x) * (x))\n#define LIMIT 10\n"
    "namespace geo { enum Color { Red, Green = 5, Blue };\n"
    "  struct Shape { int id; virtual int area() const; virtual ~Shape(); };\n"
    "  struct Square : Shape { int side; int area() const; }; }\n"
    "class Base { public: virtual int f(); int b; };\n"
    "class Derived : public virtual Base { public: int f(); int d; };\n"
    "template <class T> struct Box { T value; T get() { return value; } };\n"
    "inline int add(int a, int b) { return a + b; }\n"
    "Box<char> charBox;\nint table[3] = {1, 2, LIMIT};\nconst char* greeting = \"hello\";\n"
    "double ratio = 2.5;\ntypedef unsigned int uint;\nstruct Flags { unsigned a : 3; };\n"
    "struct Friendly { friend class Base; friend int later(char); int hidden; };\n"
    "using namespace geo;\n";

// The unit that loads the header: its uses reach into every kind of record.
const char Unit[] =
    "#include \"header.h\"\nint squared = SQUARE(LIMIT);\nBox<int> intBox;\n"
    "geo::Square unit;\nDerived derived;\nuint u = Green;\nFlags flags;\n"
    "int sum = add(1, 2);\nclass Later : public Base { int l; };\n";

std::string HeaderPath, UnitPath, PchFile;

// The unit compiled with `pch` as the header's precompiled file.
std::string CompileWithPch(const void* pch, size_t size) {
    fuzz::WriteFile(PchFile, pch, size);
    fuzz::CompileRequest request;
    request.source = UnitPath;
    request.pchHeaderName = HeaderPath.c_str();  // the resolved path of the include
    request.pchPath = PchFile.c_str();
    return fuzz::CompileThroughExport(request);
}

std::vector<uint8_t> CanaryPch;

// Compiles the header on its own in create mode: the precompiled header is
// its target file.
std::vector<uint8_t> MakePch() {
    fuzz::CompileRequest request;
    request.source = HeaderPath;
    request.target = PchFile;
    request.pchPath = PchFile.c_str();  // with no header name: create mode
    std::vector<uint8_t> pch;
    std::string result = fuzz::CompileThroughExport(request, &pch);
    if (result.rfind("result 0 ", 0) != 0 || pch.empty()) {
        std::fprintf(stderr, "the header does not compile:\n%s", result.c_str());
        std::abort();
    }
    return pch;
}

std::string RunCanary() { return CompileWithPch(CanaryPch.data(), CanaryPch.size()); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzz::FixedHeader header = {"header.h", Header};
    fuzz::ServeHeaders(&header, 1);
    HeaderPath = fuzz::ServedHeaders[0].path;
    UnitPath = fuzz::ScratchPath("unit.cpp");
    PchFile = fuzz::ScratchPath("header.pch");
    fuzz::WriteFile(UnitPath, Unit, sizeof Unit - 1);
    CanaryPch = MakePch();
    fuzz::MaybeWriteCanary(CanaryPch.data(), CanaryPch.size());
    // The canary unit must load the header and compile cleanly.
    std::string clean = CompileWithPch(CanaryPch.data(), CanaryPch.size());
    fuzz::RequireCleanCompile(clean, "the unit over its header");
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CompileWithPch(data, size);
    TheCanary.Check();
    return 0;
}
