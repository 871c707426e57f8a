// The library's exported interface: the twelve exports, the host callback types
// and the host's instruction wire record. Shared by the library and any host.
#pragma once
#include <cstdint>

#if defined(__i386__) || defined(_M_IX86)
#define VOREL_STDCALL __attribute__((__stdcall__))
#define VOREL_CDECL __attribute__((__cdecl__))
#else
#define VOREL_STDCALL
#define VOREL_CDECL
#endif

#if defined(_WIN32) && defined(VOREL_BUILDING_LIBRARY)
#define VOREL_EXPORT extern "C" __declspec(dllexport)
#elif defined(VOREL_BUILDING_LIBRARY)
#define VOREL_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VOREL_EXPORT extern "C"
#endif

// One operand of a HostAsmRecord (16 bytes).
struct HostAsmOperand {
    uint32_t kind;
    uint32_t value;
    uint32_t extra;
    uint8_t base;
    uint8_t index;
    uint8_t scale;
    uint8_t zero;
};

// One instruction as the host encodes or parses it (84 bytes, little-endian).
struct HostAsmRecord {
    char mnemonic[32];  // upper-case ASCII, NUL-terminated
    uint32_t prefixes;  // bits 0-1 first prefix field; plus 4 or 8 for the second
    HostAsmOperand operands[3];
};
static_assert(sizeof(HostAsmOperand) == 16, "host operand wire size");
static_assert(sizeof(HostAsmRecord) == 84, "host record wire size");

// Host callbacks: plain C-convention functions. Results documented as bool are
// read by their low byte.
extern "C" {
typedef int32_t(VOREL_CDECL* HostInstructionEncoderFn)(
    const HostAsmRecord* record, uint32_t codePosition, uint32_t* targetA, uint32_t* offsetA,
    uint32_t* targetB, uint32_t* offsetB, uint32_t* codeFieldOffset,
    uint8_t* codeFieldIsRelative, uint8_t* buffer32);

// Library callbacks handed to the host's assembler parser.
typedef int32_t(VOREL_CDECL* ReportAsmErrorFn)(int32_t kind, int32_t number, uint32_t w3,
                                               uint32_t w4, uint32_t w5, int32_t p1, int32_t p2);
typedef int32_t(VOREL_CDECL* ResolveAsmIdentifierFn)(const char* name, uint32_t* out1,
                                                     uint32_t* out2, uint32_t* out3);
typedef int32_t(VOREL_CDECL* ResolveAsmMemberFn)(void* classRecord, const char* name,
                                                 uint32_t* out1, uint32_t* out2, uint32_t* out3);
typedef uint32_t(VOREL_CDECL* GetAsmSymbolAddressFn)(void* record);
typedef int32_t(VOREL_CDECL* ResolveAsmTypeSizeFn)(const char* name);

typedef int32_t(VOREL_CDECL* HostAsmParserFn)(const char* line, HostAsmRecord* record,
                                              ReportAsmErrorFn reportError,
                                              ResolveAsmIdentifierFn resolveIdentifier,
                                              ResolveAsmMemberFn resolveMember,
                                              GetAsmSymbolAddressFn symbolAddress,
                                              ResolveAsmTypeSizeFn typeSize);
typedef int32_t(VOREL_CDECL* AsmErrorTextCallbackFn)(int32_t kind, int32_t number, int32_t p1,
                                                     int32_t p2, char* buffer1024);
// texts: line 1, NUL, [line 2, NUL,] NUL. One entry per line in each array.
typedef int32_t(VOREL_CDECL* DiagnosticCallbackFn)(int32_t code, const char* texts,
                                                   const char* const* files, const int32_t* lines,
                                                   const int32_t* columns);
// kind: 1 quoted, 2 angle brackets; buffer holds 512 bytes.
typedef int32_t(VOREL_CDECL* IncludeResolverFn)(const char* currentFile, const char* name,
                                                char* buffer512, int32_t kind);
// kind: 1 int, 2 unsigned, 3 long, 4 unsigned long, 5 float, 6 double.
typedef int32_t(VOREL_CDECL* NumberValueCallbackFn)(const char* literal, void* value8,
                                                    int32_t kind);
typedef int32_t(VOREL_CDECL* ReadMemoryCallbackFn)(uint32_t address, void* buffer,
                                                   uint32_t size);
}

// The host callbacks' bool answers are read by their low byte.
inline bool HostSaidTrue(int32_t answer) { return (answer & 0xFF) != 0; }

// ---- exports (all __stdcall, undecorated) ----------------------------------
VOREL_EXPORT int32_t VOREL_STDCALL CompileCppFile(
    const char* sourcePath, const char* targetPath, HostInstructionEncoderFn encoder,
    HostAsmParserFn asmParser, AsmErrorTextCallbackFn asmErrorText,
    DiagnosticCallbackFn diagnostic, IncludeResolverFn includeResolver,
    NumberValueCallbackFn numberValue, const char* dataTempPath, const char* codeTempPath,
    const char* constDataTempPath, uint32_t debugInfo, const char* pchHeaderName,
    const char* pchPath);
VOREL_EXPORT uint32_t VOREL_STDCALL LoadCPPDebugInfo(uint32_t blockAddress,
                                                     ReadMemoryCallbackFn readMemory,
                                                     uint32_t codeBase, uint32_t dataBase,
                                                     uint32_t zeroDataBase, uint32_t constDataBase);
VOREL_EXPORT uint32_t VOREL_STDCALL GetFunctionInfoFromAddr(uint32_t address, uint32_t* start,
                                                            char** qualifiedName,
                                                            int32_t* callingConvention);
VOREL_EXPORT void VOREL_STDCALL ClearDebugInfo();
VOREL_EXPORT int32_t VOREL_STDCALL GetCPPExpress(uint32_t codeAddress, const char* expression,
                                                 uint32_t frameBase, uint32_t** typeDescription,
                                                 uint32_t* typeLength, uint32_t* value,
                                                 double* floatValue, uint32_t* bitMask,
                                                 char** errorText, ReadMemoryCallbackFn readMemory,
                                                 NumberValueCallbackFn numberValue);
VOREL_EXPORT uint8_t VOREL_STDCALL IsStruct(uint32_t typeHandle);
VOREL_EXPORT void VOREL_STDCALL GetStructName(uint32_t typeHandle, char** name);
VOREL_EXPORT uint8_t VOREL_STDCALL GetEnumValueName(uint32_t typeHandle, int32_t value,
                                                    char** name);
VOREL_EXPORT uint8_t VOREL_STDCALL GetStructMemberName(uint32_t typeHandle, uint32_t index,
                                                       char** name);
VOREL_EXPORT uint8_t VOREL_STDCALL TransCNumberToASMNumber(const char* literal, char** text);
VOREL_EXPORT const char* VOREL_STDCALL TransExterSymbolNameToReadable(const char* name);
VOREL_EXPORT void VOREL_STDCALL DeleteMemory(void* block);
