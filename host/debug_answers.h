// The answers of the library's debugger services as a debugging host keeps
// them, whatever process it debugs: each call goes through the exported
// interface and every array the library hands out is copied and released.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "api/vorel.h"

// One GetCPPExpress answer.
struct DebugAnswer {
    int32_t result = 0;  // 1 value, 2 address of an object, 0 error text, -1 failed read, -2 not evaluable
    std::vector<uint32_t> type;  // the type description's words
    uint32_t value = 0;          // the value, or the object's address
    double floating = 0;
    uint32_t mask = 0;  // of a bit field inside its word
    std::string error;
};

// One GetFunctionInfoFromAddr answer.
struct FunctionAnswer {
    uint32_t size = 0;  // 0: no loaded function holds the address
    uint32_t start = 0;
    std::string name;
    int32_t convention = 0;  // 2 _cdecl, 1 _stdcall
};

// An expression in the scope of `codeAddress` against the frame at `frameBase`,
// the debugged process's memory read through `readMemory`.
DebugAnswer EvaluateDebugExpression(uint32_t codeAddress, uint32_t frameBase,
                                    const std::string& expression,
                                    ReadMemoryCallbackFn readMemory);
// The loaded function whose code holds `address`.
FunctionAnswer DebugFunctionAt(uint32_t address);

// The name queries, each copied out of the library's array: false when the
// library found nothing.
bool StructNameOf(uint32_t typeHandle, std::string& name);
bool StructMemberNameOf(uint32_t typeHandle, uint32_t index, std::string& name);
bool EnumValueNameOf(uint32_t typeHandle, int32_t value, std::string& name);
bool AsmNumberOf(const char* literal, std::string& text);

// A type description as C++ text ("int*", "char[4]", "unsigned int:3", a
// class's name); "?" for a word it cannot name.
std::string DescribeDebugType(const std::vector<uint32_t>& type);
// For an answer whose type is a class: "members: " and its member names in
// position order (bases first); for one of an enum type: "enumerator: " and
// the name of its value (read through `readMemory` for an object). Empty for
// any other type, or when the library names nothing.
std::string DescribeNamedType(const DebugAnswer& answer, ReadMemoryCallbackFn readMemory);
// One answer as the tool prints it; for an object of a fundamental type its
// value is read through `readMemory`.
std::string FormatDebugAnswer(const DebugAnswer& answer, ReadMemoryCallbackFn readMemory);
