// The assembler driver: hands each instruction of a finished list to the host's
// encoder, writes the bytes to the code temporary file and keeps the relocation
// and line records of the whole compile.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

struct ErrorRecord;
struct InstrList;

enum RelocationKind : uint32_t {
    RelocAbsolute = 0,          // absolute 32-bit address of the target
    RelocRelative32 = 1,        // 32-bit displacement to a symbol or area
    RelocLabelAbsolute = 2,     // absolute address of a label (this list only)
    RelocLabelRelative32 = 3,   // 32-bit displacement to a label (this list only)
    RelocLabelRelative8 = 4,    // 8-bit displacement to a label (this list only)
    RelocRelative8 = 5,         // 8-bit displacement to a symbol
};

// Where a relocation's field lies.
constexpr uint32_t RelocInCodeArea = 1;
constexpr uint32_t RelocInVtableSlotImage = 4;
// The RelocationArea of the code itself.
constexpr uint32_t CodeAreaTarget = 1;

// Seven words, stored as they are in the target file and the precompiled header.
struct RelocationRecord {
    uint32_t position;  // offset of the field in its location
    uint32_t location;
    uint32_t target;    // RelocationArea, SymbolRecord + 10, or a label number
    uint32_t kind;      // RelocationKind
    uint32_t addend;    // kinds 2 to 5
    uint32_t file;      // kinds 4 and 5: the instruction's position
    uint32_t line;
};
static_assert(sizeof(RelocationRecord) == 28, "relocation record is seven words");

struct LineRecord {
    uint32_t codePosition;
    uint32_t file;
    uint32_t line;
};
static_assert(sizeof(LineRecord) == 12, "line record is three words");

// The placed labels of the list being assembled: label number to code position,
// indexed because a list may place a label for every statement.
using LabelTable = std::unordered_map<uint32_t, uint32_t>;

extern std::vector<RelocationRecord> RelocationRecords;
extern std::vector<LineRecord> LineRecords;

// Assembler error number whose host text diagnostic 199 reports.
constexpr int32_t AsmErrorNotEncodable = 135;

// Diagnostic 199 at (file, line), column none, with the host's text of
// assembler error `number` and its two parameters.
void FillAssemblerError(ErrorRecord& error, int32_t number, int32_t p1, int32_t p2,
                        uint32_t file, uint32_t line);
// The same with the text of error 135.
void FillNotEncodableError(ErrorRecord& error, uint32_t file, uint32_t line);

// Encodes, writes and patches one list at CodePosition. False on any failure
// (diagnostic 199 only for an unencodable form or an 8-bit label out of range).
bool AssembleInstructionList(const InstrList& list);

// Empties the code generator's compile-wide tables.
void ResetCodegenTables();
