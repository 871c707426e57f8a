// The library's callbacks offered to the host's assembler parser while one
// _asm line is translated: error reports, and what the names in the line
// stand for. Valid only inside TranslateAsmLine (they read its globals).
//
// Size codes (out2, and ResolveAsmTypeSize's answer): -1 byte, -2 word,
// -3 dword (also every pointer and reference), -4 qword; a positive code is a
// class record (an object of that class); 0 no size (a function or a label).
#pragma once
#include <cstdint>
#include <vector>

#include "api/vorel.h"

struct SymbolRecord;

// What the name callbacks answer: where the named thing is (out1).
enum AsmAddressKind : int32_t {
    AsmAddressNone = 0,        // not found or not describable
    AsmAddressFrame = 2,       // a local or parameter: its offset from EBP
    AsmAddressEnumerator = 3,  // an enumerator: its value
    AsmAddressMember = 4,      // a non-static data member: its offset in the object
    AsmAddressSymbol = 5,      // a symbol the library relocates: its SymbolRecord
};

extern "C" {
// Kind 2: reports assembler error `number` (its text from the host's
// AsmErrorTextCallback with p1 and p2) as diagnostic 199 at the line; 1 when
// the host said stop. Other kinds report nothing and answer 0.
int32_t VOREL_CDECL ReportAsmError(int32_t kind, int32_t number, uint32_t w3, uint32_t w4,
                                   uint32_t w5, int32_t p1, int32_t p2);
// A name as the line's scope sees it: out1 where (by the answer's kind), out2
// its size code, out3 its size in bytes. An enumerator writes only out1.
int32_t VOREL_CDECL ResolveAsmIdentifier(const char* name, uint32_t* out1, uint32_t* out2,
                                         uint32_t* out3);
// A data member of the class (or its bases) as ResolveAsmIdentifier describes
// it, its offset counted from the start of `classRecord`; true when it is one.
int32_t VOREL_CDECL ResolveAsmMember(void* classRecord, const char* name, uint32_t* out1,
                                     uint32_t* out2, uint32_t* out3);
// The record's address word: a label's or function's code position (-1 until
// placed), a variable's offset in its storage area.
uint32_t VOREL_CDECL GetAsmSymbolAddress(void* record);
// The size code of a type name: a class's record, a typedef's size code; 0
// for anything else.
int32_t VOREL_CDECL ResolveAsmTypeSize(const char* name);
}

// The worker of the two name callbacks: describes a variable or function
// found through `path` (BasePath order) from `enclosingClass`.
int32_t DescribeAsmVariable(SymbolRecord* entity, uint32_t* out1, uint32_t* out2, uint32_t* out3,
                            SymbolRecord* enclosingClass, const std::vector<SymbolRecord*>& path);
