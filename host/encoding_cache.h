// Encodings remembered by the shape of their record, so that an instruction of
// a shape seen before costs a table look-up and a few field writes instead of
// a run of the encoder.
//
// A shape is the mnemonic, the prefix word and, per operand, the kind, the
// registers and the class of its value: what decides the encoder's choice of
// form and field sizes (a displacement: none, 8 or 32 bits; an immediate: the
// widths it fits signed and unsigned, its sign, and whether it is 1). Values
// that a class does not decide are written into the remembered bytes.
#pragma once
#include <cstdint>

#include "api/vorel.h"

// Where an operand's value goes in the encoded bytes.
enum class FieldSource : uint8_t {
    Word,              // the value as a full 32-bit field (relocated or absolute)
    Displacement,      // a displacement of the field's size
    ImmediateSigned,   // the immediate sign-extended from its kind's width
    ImmediateUnsigned, // zero-extended from its kind's width
    ImmediateNarrowed, // the value as a narrower field takes it (NarrowedImmediate)
    BranchDisplacement // the code target relative to the instruction's end
};

struct FieldWrite {
    uint8_t offset;
    uint8_t size;     // bytes
    uint8_t operand;  // which operand of the record gives the value
    FieldSource source;
};

// The encoding of one record, with what varies inside its shape described.
struct EncodingTemplate {
    int32_t result = -1;  // byte count, or -1 for a refused shape
    uint8_t bytes[32] = {};
    FieldWrite writes[4] = {};
    uint8_t writeCount = 0;
    int8_t targetOperand[2] = {-1, -1};  // the operands whose extra words are targets A, B
    uint32_t offsets[2] = {0, 0};
    uint32_t codeFieldOffset = 0;
    bool codeFieldIsRelative = true;
};

// The host's answer for one record, as HostEncodeInstruction passes it on.
struct CachedAnswer {
    uint32_t targets[2];
    uint32_t offsets[2];
    uint32_t codeFieldOffset;
    bool codeFieldIsRelative;
};

// The remembered encoding of the record's shape, null when there is none.
const EncodingTemplate* FindEncodingTemplate(const HostAsmRecord& record);
// Remembers an encoding for the record's shape. A refusal is remembered only
// when no code target could have caused it.
void RememberEncodingTemplate(const HostAsmRecord& record, const EncodingTemplate& encoding);
// Fills bytes and answer from a template for this record and position; false
// when the record's values do not fit it (a branch out of the field's reach).
bool ApplyEncodingTemplate(const EncodingTemplate& encoding, const HostAsmRecord& record,
                           uint32_t codePosition, uint8_t* bytes, CachedAnswer& answer);
