// Instruction records and the singly linked lists every code generator fills.
#pragma once
#include <cstdint>

// Operation numbers beyond the mnemonic table (1..533 are its positions).
enum AsmOpcode : uint32_t {
    AsmOpDeleted = 0,
    AsmOpUserLabel = 534,      // first operand's value: the label SymbolRecord
    AsmOpCompilerLabel = 535,  // first operand's value: the label number
    AsmOpData = 536,           // data.count bytes in data.bytes
    AsmOpBlockStart = 537,     // first operand's value: the block's scope SymbolRecord
    AsmOpBlockEnd = 538,
};

// Fields of the code word.
constexpr uint32_t AsmOpcodeMask = 0x00FFFFFF;
constexpr uint32_t AsmFirstPrefixShift = 24;   // 0 none, 1..3 (2 = REP)
constexpr uint32_t AsmSecondPrefixShift = 26;  // 0 none, 1 and 2 sent as 4 and 8, 3 nothing
constexpr uint32_t AsmFromAsmLineBit = 0x80000000u;
constexpr uint32_t AsmRepPrefix = 2u << AsmFirstPrefixShift;

enum AsmOperandKind : uint32_t {
    OpNone = 0,
    OpReg32 = 1,
    OpReg16 = 2,
    OpReg8 = 3,
    OpMemNoSize = 4,
    OpMemParser5 = 5,
    OpMem64 = 6,
    OpMem32 = 7,
    OpMem16 = 8,
    OpMem8 = 9,
    OpMemParser10 = 10,
    OpImm32 = 11,
    OpImm16 = 12,
    OpImm8 = 13,
    OpFpuReg = 14,
    OpCodeTarget = 20,       // size chosen by the assembler
    OpCodeTargetShort = 21,
    OpCodeTargetNear = 22,
    OpLabelRef = 23,         // size chosen by the assembler
    OpLabelRefShort = 24,
    OpLabelRefNear = 25,
};

// One bit per register; the same bits name the 16-bit and (first four) 8-bit registers.
enum RegisterMask : uint8_t {
    RegEAX = 1,
    RegEBX = 2,
    RegECX = 4,
    RegEDX = 8,
    RegESI = 16,
    RegEDI = 32,
    RegESP = 64,
    RegEBP = 128,
};

// Operand extra word for a code target whose value is already a code position.
constexpr uint32_t CodeTargetIsPosition = 1;
// Operand extra words above this value are a SymbolRecord pointer plus this value.
constexpr uint32_t SymbolTargetBias = 10;

struct AsmOperand {
    uint32_t kind;   // AsmOperandKind
    uint32_t value;  // immediate, displacement, code position or addend
    uint8_t base;    // RegisterMask bit; ST(i) number for OpFpuReg
    uint8_t index;   // RegisterMask bit of the index register
    uint8_t scale;   // 1, 2, 4 or 8
    uint8_t zero;
    uint32_t extra;  // relocation target, label number, or 1 for a code position
};

struct AsmDataBytes {
    uint32_t count;  // at most 32
    uint8_t bytes[32];
};

struct AsmInstruction {
    uint32_t code;  // opcode in bits 0-23, prefix fields, the _asm bit
    union {
        AsmOperand operands[3];
        AsmDataBytes data;  // AsmOpData only
    };
    uint32_t file;
    uint32_t line;
    AsmInstruction* next;
};

// Owns its records. Not copyable; moving hands the records over.
struct InstrList {
    AsmInstruction* head = nullptr;
    AsmInstruction* tail = nullptr;

    InstrList() = default;
    InstrList(const InstrList&) = delete;
    InstrList& operator=(const InstrList&) = delete;
    InstrList(InstrList&& other) noexcept;
    InstrList& operator=(InstrList&& other) noexcept;
    ~InstrList();
};

inline uint32_t InstrOpcode(const AsmInstruction& r) { return r.code & AsmOpcodeMask; }

void InitInstrList(InstrList& list);
// Frees every record and leaves the list empty.
void ClearInstrList(InstrList& list);
// Appends a fresh copy of `record` (its link ignored); the caller keeps its template.
void AppendInstr(InstrList& list, const AsmInstruction& record);
// Moves every record of `source` to the end of `destination`; `source` ends empty.
void SpliceInstrList(InstrList& destination, InstrList& source);
// The record whose next is `record`; null for the head or a record not in the list.
AsmInstruction* FindInstrPredecessor(const InstrList& list, const AsmInstruction* record);
