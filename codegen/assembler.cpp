#include "codegen/assembler.h"

#include <cstring>

#include "api/vorel.h"
#include "codegen/function_body_code.h"
#include "codegen/instr_list.h"
#include "codegen/literal_pools.h"
#include "codegen/mnemonic_table.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/compile_state.h"
#include "core/temp_file_io.h"

std::vector<RelocationRecord> RelocationRecords;
std::vector<LineRecord> LineRecords;

void ResetCodegenTables() {
    RelocationRecords.clear();
    RelocationRecords.shrink_to_fit();
    LineRecords.clear();
    LineRecords.shrink_to_fit();
    ResetLiteralPools();
    ResetVirtualDispatchEntries();
    ExternalConstructionEntry = nullptr;
    ExternalDestructionEntry = nullptr;
}

void FillAssemblerError(ErrorRecord& error, int32_t number, int32_t p1, int32_t p2,
                        uint32_t file, uint32_t line) {
    char text[1024];
    std::memset(text, 0, sizeof text);
    if (AsmErrorTextCallback) AsmErrorTextCallback(2, number, p1, p2, text);
    text[sizeof text - 1] = '\0';
    SetErrorAt(error, kAssemblerError, static_cast<int32_t>(file), line, 0xFFFFFFFFu);
    error.firstText = text;
}

void FillNotEncodableError(ErrorRecord& error, uint32_t file, uint32_t line) {
    FillAssemblerError(error, AsmErrorNotEncodable, 0, 0, file, line);
}

namespace {

constexpr uint32_t HostCodeTargetShort = 20;  // the host's kind for "try short"
constexpr uint32_t HostCodeTargetNear = 21;
constexpr size_t HostBufferSize = 32;

// A code-target or label reference whose field is filled in later.
struct PendingReference {
    enum { None, Symbol, Label } what = None;
    uint32_t target = 0;  // operand extra (symbol + 10) or label number
    uint32_t addend = 0;
    uint32_t width = 32;
};

// Everything one call of AssembleInstructionList keeps between records.
struct AssemblyState {
    LabelTable labels;
    bool haveLine = false;
    uint32_t lastFile = 0;
    uint32_t lastLine = 0;
    // The list's code, held until its label references are patched and then
    // appended to the code file in one write; it starts at `start`.
    std::vector<uint8_t> code;
    uint32_t start = 0;
};

SymbolRecord* RecordOfWord(uint32_t word) {
    return reinterpret_cast<SymbolRecord*>(static_cast<uintptr_t>(word));
}

// The position of a placed label, null when the list has not placed it (yet).
const uint32_t* FindLabel(const LabelTable& labels, uint32_t number) {
    auto found = labels.find(number);
    return found == labels.end() ? nullptr : &found->second;
}

// Places a label; a number placed twice keeps its first position.
void PlaceLabel(LabelTable& labels, uint32_t number) {
    labels.emplace(number, CurrentCompile.CodePosition);
}

void StoreWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void ReportNotEncodable(uint32_t file, uint32_t line) {
    ErrorRecord error;
    FillNotEncodableError(error, file, line);
    ReportDiagnostic(error);
}

uint32_t HostPrefixWord(uint32_t code) {
    uint32_t first = (code >> AsmFirstPrefixShift) & 3;
    uint32_t second = (code >> AsmSecondPrefixShift) & 3;
    uint32_t word = first;
    if (second == 1) word += 4;
    if (second == 2) word += 8;
    return word;
}

// A target whose position is known: short unless the near form was asked for.
void SendKnownTarget(bool nearAsked, uint32_t position, HostAsmOperand& out) {
    out.kind = nearAsked ? HostCodeTargetNear : HostCodeTargetShort;
    out.value = position;
}

// A target placed later: near unless the short form was asked for (or is the
// only form), sent as the current position and noted for its relocation.
void SendPendingTarget(bool shortAsked, const AsmOperand& op, bool isLabel, HostAsmOperand& out,
                       PendingReference& pending) {
    out.kind = shortAsked ? HostCodeTargetShort : HostCodeTargetNear;
    out.value = CurrentCompile.CodePosition;
    pending.what = isLabel ? PendingReference::Label : PendingReference::Symbol;
    pending.target = op.extra;
    pending.addend = op.value;
    pending.width = shortAsked ? 8 : 32;
}

// Fills one host operand; code targets and label references may note `pending`.
// `shortOnly`: the instruction has no near form, so a forward target of
// automatic size is sent short and patched as an 8-bit field.
// False for a code target that names neither a position nor a symbol.
bool BuildHostOperand(const AsmOperand& op, const LabelTable& labels, bool shortOnly,
                      HostAsmOperand& out, PendingReference& pending) {
    out.kind = op.kind;
    out.value = op.value;
    out.extra = op.extra;
    out.base = op.base;
    out.index = op.index;
    out.scale = op.scale;
    out.zero = op.zero;
    switch (op.kind) {
    case OpCodeTarget:
    case OpCodeTargetShort:
    case OpCodeTargetNear: {
        bool nearAsked = op.kind == OpCodeTargetNear;
        if (op.extra == CodeTargetIsPosition) {
            SendKnownTarget(nearAsked, op.value, out);
            return true;
        }
        if (op.extra <= SymbolTargetBias) return false;
        const SymbolRecord* symbol = RecordOfWord(op.extra - SymbolTargetBias);
        if (symbol->address != -1)
            SendKnownTarget(nearAsked, static_cast<uint32_t>(symbol->address), out);
        else
            SendPendingTarget(op.kind == OpCodeTargetShort || (shortOnly && op.kind == OpCodeTarget),
                              op, false, out, pending);
        return true;
    }
    case OpLabelRef:
    case OpLabelRefShort:
    case OpLabelRefNear:
        if (const uint32_t* position = FindLabel(labels, op.extra))
            SendKnownTarget(op.kind == OpLabelRefNear, *position + op.value, out);
        else
            SendPendingTarget(op.kind == OpLabelRefShort || (shortOnly && op.kind == OpLabelRef),
                              op, true, out, pending);
        return true;
    default:
        return true;
    }
}

// Jumps whose short form has no near form to retry with.
bool HasNoNearForm(uint32_t opcode) {
    return opcode == MnJCXZ || opcode == MnJECXZ || (opcode >= MnLOOP && opcode <= MnLOOPNZ);
}

// What the host said about one encoded instruction.
struct HostEncoding {
    uint8_t bytes[HostBufferSize];
    uint32_t count = 0;
    uint32_t targetA = 0, offsetA = 0, targetB = 0, offsetB = 0;
    uint32_t codeFieldOffset = 0;
    uint8_t codeFieldIsRelative = 1;
    bool codeTargetSent = false;  // an operand went to the host as a code target
};

bool IsHostCodeTarget(uint32_t kind) {
    return kind == HostCodeTargetShort || kind == HostCodeTargetNear;
}

// True when a 4-byte field at `offset` lies inside the encoded bytes.
bool FieldFits(uint32_t offset, uint32_t width, uint32_t count) {
    return offset <= count && width <= count - offset;
}

void AddRelocation(uint32_t position, uint32_t target, uint32_t kind, uint32_t addend,
                   uint32_t file, uint32_t line) {
    RelocationRecords.push_back({position, RelocInCodeArea, target, kind, addend, file, line});
}

// A relocation of a field that cannot overflow: it carries no source position,
// which only the 8-bit kinds report at.
void AddWordRelocation(uint32_t position, uint32_t target, uint32_t kind, uint32_t addend = 0) {
    AddRelocation(position, target, kind, addend, 0, 0);
}

// Step 5: the relocations of one encoded instruction, the field rewrites with them.
bool RecordRelocations(const AsmInstruction& r, HostEncoding& enc,
                       const PendingReference& pending) {
    if (enc.targetA) {
        if (!FieldFits(enc.offsetA, 4, enc.count)) return false;
        AddWordRelocation(CurrentCompile.CodePosition + enc.offsetA, enc.targetA, RelocAbsolute);
    }
    if (enc.targetB) {
        if (!FieldFits(enc.offsetB, 4, enc.count)) return false;
        AddWordRelocation(CurrentCompile.CodePosition + enc.offsetB, enc.targetB, RelocAbsolute);
    }
    // Only an instruction given a code target has a code-target field; whatever
    // the host says about one for any other instruction is no field.
    bool relative = enc.codeFieldIsRelative != 0 || !enc.codeTargetSent;
    uint32_t at = CurrentCompile.CodePosition + enc.codeFieldOffset;
    uint32_t width = relative ? pending.width : 32;
    if (pending.what != PendingReference::None && !FieldFits(enc.codeFieldOffset, width / 8, enc.count))
        return false;
    if (pending.what == PendingReference::Label) {
        if (!relative)
            AddWordRelocation(at, pending.target, RelocLabelAbsolute, pending.addend);
        else if (pending.width == 32)
            AddWordRelocation(at, pending.target, RelocLabelRelative32, pending.addend);
        else
            AddRelocation(at, pending.target, RelocLabelRelative8, pending.addend, r.file, r.line);
    } else if (pending.what == PendingReference::Symbol) {
        if (relative && pending.width == 8) {
            AddRelocation(at, pending.target, RelocRelative8, pending.addend, r.file, r.line);
        } else {
            StoreWord(enc.bytes + enc.codeFieldOffset, pending.addend);
            AddWordRelocation(at, pending.target, relative ? RelocRelative32 : RelocAbsolute);
        }
    } else if (!relative) {
        if (!FieldFits(enc.codeFieldOffset, 4, enc.count)) return false;
        AddWordRelocation(at, CodeAreaTarget, RelocAbsolute);
    }
    return true;
}

// Steps 3 and 4: builds the host record and calls the encoder, retrying near.
bool EncodeInstruction(const AsmInstruction& r, const LabelTable& labels, HostEncoding& enc,
                       PendingReference& pending) {
    uint32_t opcode = InstrOpcode(r);
    HostAsmRecord host;
    std::memset(&host, 0, sizeof host);
    std::strncpy(host.mnemonic, MnemonicText(opcode), sizeof host.mnemonic - 1);
    host.prefixes = HostPrefixWord(r.code);
    for (int i = 0; i < 3; ++i) {
        if (!BuildHostOperand(r.operands[i], labels, HasNoNearForm(opcode), host.operands[i],
                              pending))
            return false;
        if (IsHostCodeTarget(host.operands[i].kind)) enc.codeTargetSent = true;
    }

    if (!HostInstructionEncoder) return false;
    for (;;) {
        int32_t result = HostInstructionEncoder(
            &host, CurrentCompile.CodePosition, &enc.targetA, &enc.offsetA, &enc.targetB,
            &enc.offsetB, &enc.codeFieldOffset, &enc.codeFieldIsRelative, enc.bytes);
        if (result != -1) {
            if (result <= 0 || static_cast<size_t>(result) > HostBufferSize) return false;
            enc.count = static_cast<uint32_t>(result);
            return true;
        }
        uint32_t asked = r.operands[0].kind;
        bool mayRetry = (asked == OpCodeTarget || asked == OpLabelRef) && !HasNoNearForm(opcode) &&
                        host.operands[0].kind != HostCodeTargetNear;
        if (!mayRetry) {
            ReportNotEncodable(r.file, r.line);
            return false;
        }
        host.operands[0].kind = HostCodeTargetNear;
    }
}

// Step 6: appends bytes to the list's code, with a line record when the line changed.
bool WriteCode(const uint8_t* bytes, uint32_t count, const AsmInstruction& r,
               AssemblyState& state) {
    if (count == 0) return false;
    state.code.insert(state.code.end(), bytes, bytes + count);
    if (DebugInfoSwitch && (!state.haveLine || state.lastFile != r.file || state.lastLine != r.line)) {
        LineRecords.push_back({CurrentCompile.CodePosition, r.file, r.line});
        state.haveLine = true;
        state.lastFile = r.file;
        state.lastLine = r.line;
    }
    CurrentCompile.CodePosition += count;
    return true;
}

// Overwrites bytes of the list's code at a code position.
bool WriteAt(AssemblyState& state, uint32_t position, const uint8_t* bytes, size_t count) {
    if (position < state.start || position - state.start + count > state.code.size()) return false;
    std::memcpy(state.code.data() + (position - state.start), bytes, count);
    return true;
}

// What patching one label reference did with its record.
enum class PatchOutcome { Failed, Removed, Kept };

// Writes one label reference's field; a relative reference is then done with.
PatchOutcome PatchLabelReference(AssemblyState& state, RelocationRecord& rec,
                                 uint32_t labelPosition) {
    uint8_t field[4];
    if (rec.kind == RelocLabelRelative8) {
        int64_t value = static_cast<int64_t>(labelPosition) - rec.position +
                        static_cast<int32_t>(rec.addend) - 1;
        if (value < -128 || value > 127) {
            ReportNotEncodable(rec.file, rec.line);
            return PatchOutcome::Failed;
        }
        field[0] = static_cast<uint8_t>(value);
        return WriteAt(state, rec.position, field, 1) ? PatchOutcome::Removed : PatchOutcome::Failed;
    }
    if (rec.kind == RelocLabelRelative32) {
        StoreWord(field, labelPosition - rec.position + rec.addend - 4);
        return WriteAt(state, rec.position, field, 4) ? PatchOutcome::Removed : PatchOutcome::Failed;
    }
    StoreWord(field, labelPosition + rec.addend);
    if (!WriteAt(state, rec.position, field, 4)) return PatchOutcome::Failed;
    rec.kind = RelocAbsolute;
    rec.target = CodeAreaTarget;
    rec.addend = 0;
    return PatchOutcome::Kept;
}

bool IsLabelReference(const RelocationRecord& rec) {
    return rec.kind == RelocLabelAbsolute || rec.kind == RelocLabelRelative32 ||
           rec.kind == RelocLabelRelative8;
}

// Step 7: patches the label references this call added, newest first. The
// records done with leave the vector in one pass at the end (also on failure),
// the others keep their order.
bool PatchLabelReferences(size_t firstIndex, AssemblyState& state) {
    std::vector<bool> removed(RelocationRecords.size() - firstIndex, false);
    bool ok = true;
    for (size_t i = RelocationRecords.size(); ok && i-- > firstIndex;) {
        RelocationRecord& rec = RelocationRecords[i];
        if (!IsLabelReference(rec)) continue;
        const uint32_t* position = FindLabel(state.labels, rec.target);
        // The producers always place their labels.
        PatchOutcome outcome =
            position ? PatchLabelReference(state, rec, *position) : PatchOutcome::Failed;
        ok = outcome != PatchOutcome::Failed;
        removed[i - firstIndex] = outcome == PatchOutcome::Removed;
    }
    size_t kept = firstIndex;
    for (size_t i = firstIndex; i < RelocationRecords.size(); ++i)
        if (!removed[i - firstIndex]) RelocationRecords[kept++] = RelocationRecords[i];
    RelocationRecords.resize(kept);
    return ok;
}

// Steps 2 to 6 for one record.
bool AssembleRecord(const AsmInstruction& r, AssemblyState& state) {
    uint32_t opcode = InstrOpcode(r);
    switch (opcode) {
    case AsmOpDeleted:
        return true;
    case AsmOpData:
        if (r.data.count > sizeof r.data.bytes) return false;
        return WriteCode(r.data.bytes, r.data.count, r, state);
    case AsmOpBlockStart:
        RecordOfWord(r.operands[0].value)->address =
            static_cast<int32_t>(CurrentCompile.CodePosition);
        return true;
    case AsmOpBlockEnd: {
        SymbolRecord* block = RecordOfWord(r.operands[0].value);
        CodeSize(*block) = CurrentCompile.CodePosition - static_cast<uint32_t>(block->address);
        return true;
    }
    case AsmOpUserLabel: {
        SymbolRecord* label = RecordOfWord(r.operands[0].value);
        PlaceLabel(state.labels, LabelNumber(*label));
        label->address = static_cast<int32_t>(CurrentCompile.CodePosition);
        return true;
    }
    case AsmOpCompilerLabel:
        PlaceLabel(state.labels, r.operands[0].value);
        return true;
    default:
        break;
    }
    if (opcode > MnemonicCount) return false;

    HostEncoding enc;
    PendingReference pending;
    if (!EncodeInstruction(r, state.labels, enc, pending)) return false;
    if (!RecordRelocations(r, enc, pending)) return false;
    return WriteCode(enc.bytes, enc.count, r, state);
}

}  // namespace

bool AssembleInstructionList(const InstrList& list) {
    if (!CodeTempFile) return false;
    size_t firstIndex = RelocationRecords.size();
    AssemblyState state;
    state.start = CurrentCompile.CodePosition;
    bool ok = true;
    for (const AsmInstruction* r = list.head; ok && r; r = r->next) ok = AssembleRecord(*r, state);
    ok = ok && PatchLabelReferences(firstIndex, state);
    // What was assembled reaches the file also when a record failed, at the
    // end of the code before it, where the file's buffer takes it.
    bool written = WriteTempFileAt(CodeTempFile, state.start, state.code.data(), state.code.size());
    return ok && written;
}
