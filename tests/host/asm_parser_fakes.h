// Small stand-ins for the library's callbacks to the host's assembler parser:
// a few names of a member function of class Point, and the errors reported.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "api/vorel.h"

namespace asmfake {

// Records the fakes hand out; their addresses are what the parser passes on.
extern int GlobalRecord, FunctionRecord, LabelRecord, PointClass;
uint32_t WordOf(const void* record);

// One error the parser reported, with its text from the host's error texts.
struct ReportedError {
    int32_t kind;
    int32_t number;
    std::string text;
};
extern std::vector<ReportedError> Errors;
// What the error callback answers (nonzero: stop).
extern int32_t ReportAnswer;

// Names: x int local [EBP-8]; buf char[10] local [EBP-20]; d double parameter
// [EBP+12]; pt Point local [EBP-16]; g global int; f function; L1 label;
// Red enumerator 7; m short member at 12; Point members y (int, 4), c (char, 0);
// types UINT (dword), WORD (word), Point.
int32_t VOREL_CDECL ReportError(int32_t kind, int32_t number, uint32_t, uint32_t, uint32_t,
                                int32_t p1, int32_t p2);
int32_t VOREL_CDECL ResolveIdentifier(const char* name, uint32_t* out1, uint32_t* out2,
                                      uint32_t* out3);
int32_t VOREL_CDECL ResolveMember(void* classRecord, const char* name, uint32_t* out1,
                                  uint32_t* out2, uint32_t* out3);
uint32_t VOREL_CDECL SymbolAddress(void* record);
int32_t VOREL_CDECL TypeSize(const char* name);

// Parses one line with the fakes; Errors holds what it reported.
int32_t Parse(const char* line, HostAsmRecord& record);

}  // namespace asmfake
