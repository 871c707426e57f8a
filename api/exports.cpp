// The library's twelve exports: the compile, and thin doors to the debugger
// services and the name and number conversions. Each runs in the library's
// own floating-point state and gives the caller's back on return.
#include "api/floating_state.h"
#include "api/vorel.h"
#include "core/internal_names.h"
#include "debugger/debugger_services.h"
#include "output/compile_driver.h"
#include "parser/expressions/number_literals.h"

// Forwards each exported call, with its arguments in the same order, to one internal service while
// a FloatingStateGuard is alive. A return expression is evaluated before the guard's destructor
// runs, so the service finishes under the library's state, and host callbacks it makes meanwhile
// run under that state too. Yes-or-no answers leave as a byte of exactly 0 or 1, other results
// unchanged.
VOREL_EXPORT int32_t VOREL_STDCALL CompileCppFile(
    const char* sourcePath, const char* targetPath, HostInstructionEncoderFn encoder,
    HostAsmParserFn asmParser, AsmErrorTextCallbackFn asmErrorText,
    DiagnosticCallbackFn diagnostic, IncludeResolverFn includeResolver,
    NumberValueCallbackFn numberValue, const char* dataTempPath, const char* codeTempPath,
    const char* constDataTempPath, uint32_t debugInfo, const char* pchHeaderName,
    const char* pchPath) {
    // The guard needs a name: an unnamed temporary would be destroyed at this semicolon, giving
    // the caller's state back before the work began.
    FloatingStateGuard floating;
    return RunCompileDriver(sourcePath, targetPath, encoder, asmParser, asmErrorText, diagnostic,
                            includeResolver, numberValue, dataTempPath, codeTempPath,
                            constDataTempPath, debugInfo, pchHeaderName, pchPath);
}

VOREL_EXPORT uint32_t VOREL_STDCALL LoadCPPDebugInfo(uint32_t blockAddress,
                                                     ReadMemoryCallbackFn readMemory,
                                                     uint32_t codeBase, uint32_t dataBase,
                                                     uint32_t zeroDataBase,
                                                     uint32_t constDataBase) {
    FloatingStateGuard floating;
    // The four bases share one type, so the compiler would accept them swapped; keep the order
    // code, data, zero data, constant data.
    return LoadDebugInfoBlock(blockAddress, readMemory, codeBase, dataBase, zeroDataBase,
                              constDataBase);
}

VOREL_EXPORT uint32_t VOREL_STDCALL GetFunctionInfoFromAddr(uint32_t address, uint32_t* start,
                                                            char** qualifiedName,
                                                            int32_t* callingConvention) {
    FloatingStateGuard floating;
    return DescribeFunctionAtAddress(address, start, qualifiedName, callingConvention);
}

VOREL_EXPORT void VOREL_STDCALL ClearDebugInfo() {
    FloatingStateGuard floating;
    // Takes no argument, so a caller cannot pick out one loaded block to clear.
    ClearDebugInfoTables();
}

VOREL_EXPORT int32_t VOREL_STDCALL GetCPPExpress(uint32_t codeAddress, const char* expression,
                                                 uint32_t frameBase, uint32_t** typeDescription,
                                                 uint32_t* typeLength, uint32_t* value,
                                                 double* floatValue, uint32_t* bitMask,
                                                 char** errorText, ReadMemoryCallbackFn readMemory,
                                                 NumberValueCallbackFn numberValue) {
    FloatingStateGuard floating;
    // The double result goes out through floatValue, not as the return value. On 32-bit x86 a
    // returned double sits in an x87 register, which the guard's fldenv could mark empty by
    // restoring the saved register tags.
    return CompileDebuggerExpression(codeAddress, expression, frameBase, typeDescription,
                                     typeLength, value, floatValue, bitMask, errorText,
                                     readMemory, numberValue);
}

VOREL_EXPORT uint8_t VOREL_STDCALL IsStruct(uint32_t typeHandle) {
    FloatingStateGuard floating;
    return IsStructHandle(typeHandle) ? 1 : 0;
}

VOREL_EXPORT void VOREL_STDCALL GetStructName(uint32_t typeHandle, char** name) {
    FloatingStateGuard floating;
    FormatStructName(typeHandle, name);
}

VOREL_EXPORT uint8_t VOREL_STDCALL GetEnumValueName(uint32_t typeHandle, int32_t value,
                                                    char** name) {
    FloatingStateGuard floating;
    // The value is signed, so an enumerator of -1 is passed as it is.
    return FindEnumValueName(typeHandle, value, name) ? 1 : 0;
}

VOREL_EXPORT uint8_t VOREL_STDCALL GetStructMemberName(uint32_t typeHandle, uint32_t index,
                                                       char** name) {
    FloatingStateGuard floating;
    return FindStructMemberName(typeHandle, index, name) ? 1 : 0;
}

VOREL_EXPORT uint8_t VOREL_STDCALL TransCNumberToASMNumber(const char* literal, char** text) {
    FloatingStateGuard floating;
    return ConvertCNumberToAsmNumber(literal, text) ? 1 : 0;
}

VOREL_EXPORT const char* VOREL_STDCALL TransExterSymbolNameToReadable(const char* name) {
    FloatingStateGuard floating;
    return ConvertExternalNameToReadable(name);
}

VOREL_EXPORT void VOREL_STDCALL DeleteMemory(void* block) {
    FloatingStateGuard floating;
    // The cast is needed because deleting through void* is undefined. The block must come from the
    // library's new char[], and be passed here once; null does nothing. No destructors run, so
    // this suits plain text buffers and not arrays of objects.
    delete[] static_cast<char*>(block);
}
