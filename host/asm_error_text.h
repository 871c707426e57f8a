// The stand-in host's texts of its assembler errors.
#pragma once
#include "api/vorel.h"

// Error 135: the operand form cannot be encoded, or a jump target is out of range.
constexpr int32_t HostAsmErrorNotEncodable = 135;
// Error 20: an 8-bit reference to a symbol that another unit defines.
constexpr int32_t HostAsmErrorShortExternal = 20;

// The errors of the host's assembler-line parser. Their parameters name the
// offending text: p1 its address (a 32-bit host pointer), p2 its length; p1 0
// names nothing.
enum HostAsmError : int32_t {
    AsmErrorLineTooLong = 1,         // p2: the longest line read
    AsmErrorUnknownMnemonic = 2,
    AsmErrorUnexpectedToken = 3,
    AsmErrorLineEndsEarly = 4,       // names what was expected
    AsmErrorUnknownName = 5,
    AsmErrorInvalidNumber = 6,
    AsmErrorBadAddress = 7,          // a register or name that cannot stand in an address
    AsmErrorBadScale = 8,
    AsmErrorTooManyOperands = 9,
    AsmErrorBadSegment = 10,         // a segment override the record cannot carry
    AsmErrorNotAMember = 11,
    AsmErrorUnknownType = 12,
    AsmErrorValueOutOfRange = 13,
    AsmErrorNotAConstant = 14,       // `offset` or data of something with no fixed address
    AsmErrorLabelInLine = 15,        // a label definition after the start of a block line
    AsmErrorUnclosedQuote = 16,
    AsmErrorPrefixAlone = 17,        // a prefix without its instruction
};

// Writes the GBK text of assembler error `number` (kind 2) into the buffer,
// never more than 1,024 bytes with the terminating NUL.
extern "C" int32_t VOREL_CDECL HostAsmErrorText(int32_t kind, int32_t number, int32_t p1,
                                                int32_t p2, char* buffer1024);
