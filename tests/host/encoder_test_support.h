// Builds wire records for the encoder tests and reads the encoded bytes back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "api/vorel.h"

namespace enc {

enum Mask : uint8_t { EAX = 1, EBX = 2, ECX = 4, EDX = 8, ESI = 16, EDI = 32, ESP = 64, EBP = 128 };

HostAsmOperand Reg32(uint8_t mask);
HostAsmOperand Reg16(uint8_t mask);
HostAsmOperand Reg8(uint8_t mask);
// Memory of the given wire kind (4, 5, 6, 7, 8, 9, 10).
HostAsmOperand Mem(uint32_t kind, uint8_t base, int32_t displacement, uint32_t extra = 0,
                   uint8_t index = 0, uint8_t scale = 0);
HostAsmOperand Imm(uint32_t kind, uint32_t value, uint32_t extra = 0);
HostAsmOperand St(uint8_t i);
HostAsmOperand Xmm(uint8_t i);
HostAsmOperand Mmx(uint8_t i);
HostAsmOperand Code(uint32_t kind, uint32_t position);
HostAsmOperand Raw(uint32_t kind, uint8_t base = 0);

HostAsmRecord Record(const char* mnemonic, std::vector<HostAsmOperand> operands,
                     uint32_t prefixes = 0);

// Everything one encoder call gave back.
struct Encoded {
    int32_t result = 0;
    std::vector<uint8_t> bytes;
    uint32_t targetA = 0, offsetA = 0, targetB = 0, offsetB = 0;
    uint32_t codeFieldOffset = 0;
    uint8_t codeFieldIsRelative = 0;
};

// Calls the host encoder with every out-value preset to garbage.
Encoded Encode(const HostAsmRecord& record, uint32_t codePosition);
// The same through the encoder's path that remembers nothing.
Encoded EncodeUncached(const HostAsmRecord& record, uint32_t codePosition);
bool operator==(const Encoded& a, const Encoded& b);
// The bytes as Intel-syntax text, instructions joined by "; " (runtime address = position).
std::string Disassemble(const std::vector<uint8_t>& bytes, uint32_t codePosition);
// True when an instruction of the bytes carries the 0x67 prefix.
bool HasAddressSizePrefix(const std::vector<uint8_t>& bytes);
uint32_t WordAt(const std::vector<uint8_t>& bytes, uint32_t offset);

}  // namespace enc
