// A precompiled-header file, handed to the #include of its header at the start
// of a unit, then the rest of the unit parsed over whatever it restored.
#include <unistd.h>

#include <cstring>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "declarations/unit_loop.h"
#include "fuzz_support.h"
#include "host/instruction_encoder.h"
#include "host/number_value.h"
#include "output/compile_settings.h"
#include "output/output_services.h"
#include "output/precompiled_header.h"
#include "preprocessor/macros.h"
#include "preprocessor/token_source.h"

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

extern "C" int32_t VOREL_CDECL ResolveHeader(const char*, const char* name, char* buffer512,
                                             int32_t) {
    if (std::strcmp(name, "header.h") != 0) return 0;
    std::strcpy(buffer512, HeaderPath.c_str());
    return 1;
}

std::FILE* EmptyTempFile(std::FILE* file) {
    if (!file) return std::tmpfile();
    std::fflush(file);
    if (ftruncate(fileno(file), 0) != 0) std::abort();
    std::rewind(file);
    return file;
}

// Every table a compile starts from, empty temporary files and this target's
// callbacks; no precompiled header in use.
void ResetAll() {
    ResetPreprocessor();
    units::ResetAsTheDriverDoes();
    ResetLiteralPools();
    RelocationRecords.clear();
    LineRecords.clear();
    AnonymousNameCounter = 0;
    for (std::FILE** f : {&DataTempFile, &CodeTempFile, &ConstDataTempFile}) *f = EmptyTempFile(*f);
    PchHeaderName = nullptr;
    PchPath = nullptr;
    DebugInfoSwitch = 0;
    fuzz::Diagnostics.clear();
    DiagnosticCallback = fuzz::RecordDiagnostic;
    IncludeResolver = ResolveHeader;
    NumberValueCallback = HostNumberValue;
    HostInstructionEncoder = HostEncodeInstruction;  // functions the header defines are compiled
}

// Lexes the file with the precompiled-header hand-off allowed for its first
// token, then runs the unit loop over its tokens.
ParseOutcome CompileFile(const std::string& path) {
    units::ArmedNestingGuard guard;
    std::vector<Token> tokens;
    PchIncludeAllowed = 1;
    if (!OpenMainSourceFile(path.c_str())) return ParseEnd;
    while (NextParserToken(tokens)) {
    }
    PchIncludeAllowed = 0;
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    ParseOutcome outcome = units::RunUnitLoop();
    EndTokenReplay(saved);
    return outcome;
}

long TempFileSize(std::FILE* f) {
    std::fflush(f);
    std::fseek(f, 0, SEEK_END);
    return std::ftell(f);
}

// The unit compiled with `pch` as the header's precompiled file.
std::string CompileWithPch(const void* pch, size_t size) {
    ResetAll();
    fuzz::WriteFile(PchFile, pch, size);
    PchHeaderName = HeaderPath.c_str();  // the resolved path of the include
    PchPath = PchFile.c_str();
    ParseOutcome outcome = CompileFile(UnitPath);
    std::string result = "outcome " + std::to_string(outcome) + " loaded " +
                         std::to_string(PchLoaded) + " macros " +
                         std::to_string(MacroTable.size()) + " temp " +
                         std::to_string(TempFileSize(CodeTempFile)) + " " +
                         std::to_string(TempFileSize(DataTempFile)) + " " +
                         std::to_string(TempFileSize(ConstDataTempFile)) + "\n" +
                         fuzz::Diagnostics + fuzz::TreeText();
    ResetAll();
    return result;
}

std::vector<uint8_t> CanaryPch;

// Compiles the header on its own and writes its precompiled header.
std::vector<uint8_t> MakePch() {
    ResetAll();
    PchHeaderName = nullptr;
    if (CompileFile(HeaderPath) != ParseParsed || !fuzz::Diagnostics.empty()) {
        std::fprintf(stderr, "the header does not compile:\n%s", fuzz::Diagnostics.c_str());
        std::abort();
    }
    TargetFileName = PchFile;
    TargetFile = std::fopen(PchFile.c_str(), "wb+");
    ErrorRecord error;
    bool written = WritePrecompiledHeader(error);
    std::fclose(TargetFile);
    TargetFile = nullptr;
    if (!written) std::abort();
    ResetAll();
    return fuzz::ReadFile(PchFile);
}

std::string RunCanary() { return CompileWithPch(CanaryPch.data(), CanaryPch.size()); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HeaderPath = fuzz::ScratchPath("header.h");
    UnitPath = fuzz::ScratchPath("unit.cpp");
    PchFile = fuzz::ScratchPath("header.pch");
    fuzz::WriteFile(HeaderPath, Header, sizeof Header - 1);
    fuzz::WriteFile(UnitPath, Unit, sizeof Unit - 1);
    CanaryPch = MakePch();
    fuzz::MaybeWriteSeed(CanaryPch.data(), CanaryPch.size());
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CompileWithPch(data, size);
    TheCanary.Check();
    return 0;
}
