/*
 * Works through the relocation records of a finished unit with its code held in memory, and
 * patches the fields they name in the code or the slot image. The target of a record decides its
 * path: a section is left alone, an area is rebased onto its section, a symbol with an address is
 * resolved, and one without becomes an external reference. Relative symbol references and external
 * ones then leave RelocationRecords. The patched code returns to its temporary file at the end,
 * provided no record failed. The address helpers also serve the target file writer, so both rely
 * on one layout.
 */
#include "output/relocation_pass.h"

#include <cstring>
#include <unordered_map>

#include "codegen/assembler.h"
#include "codegen/instr_list.h"
#include "codegen/literal_pools.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/temp_file_io.h"
#include "core/type_queries.h"
#include "core/virtual_base_table.h"
#include "output/output_errors.h"
#include "parser/declarations/storage.h"

namespace {

// Assembler error number whose host text reports an 8-bit reference to a
// symbol of another unit.
constexpr int32_t AsmErrorShortExternal = 20;

// Where an area's contents lie in the target file, and how far in.
struct AreaPlacement {
    uint32_t section;
    uint32_t distance;
};

// Areas 1 to 3 are sections already; the others are parts of section 3 or 4.
AreaPlacement PlacementOfArea(uint32_t area, uint32_t slotWords) {
    // The read-only image holds the slot words, the virtual-base table, the floating constants,
    // the read-only data and the strings, in that order. With 10 slot words, 5 table entries, 16
    // bytes of floats and 20 bytes of data, the table starts at 40, the floats at 60, the data at
    // 76 and the strings at 96. PutReadOnlyImage must write the parts in the same order.
    uint32_t tables = 4 * (slotWords + static_cast<uint32_t>(VirtualBaseTable.size()));
    switch (area) {
    case ReadOnlyDataArea:
        return {SectionReadOnlyImage, tables + LiteralPools.FloatConstantAreaSize};
    case StringLiteralArea:
        return {SectionReadOnlyImage,
                tables + LiteralPools.FloatConstantAreaSize + Storage.ReadOnlyDataSize};
    case FloatConstantArea: return {SectionReadOnlyImage, tables};
    case VtableSlotImageArea: return {SectionReadOnlyImage, 0};
    case VirtualBaseTableArea: return {SectionReadOnlyImage, 4 * slotWords};
    // Both guard-bit areas start right behind the zero-filled data, where ZeroFilledSectionSize
    // makes room for them.
    case StaticGuardBitsArea:
    case StaticGuardBitsSecondArea: return {SectionZeroFilled, Storage.ZeroFilledDataSize};
    default: return {area, 0};
    }
}

// The pass's working state: the code read back once, patched in memory and
// written back once at the end.
struct PassContext {
    std::vector<uint8_t> code;
    // Set by FieldBytes when it finds a field in the code, so a field that is merely read sets it
    // too.
    bool codeChanged = false;
    std::vector<uint32_t>& slotImage;
    std::vector<SymbolRecord*>& externals;
    std::unordered_map<const SymbolRecord*, uint32_t> externalIndex;  // 1-based
    std::vector<ExternalReference>& references;
};

bool ReadCode(PassContext& ctx) {
    ctx.code.resize(CurrentCompile.CodePosition);
    if (CurrentCompile.CodePosition == 0) return true;
    return ReadTempFileBack(CodeTempFile, ctx.code.data(), CurrentCompile.CodePosition);
}

// The stream is left at the end of the code.
bool WriteCodeBack(const PassContext& ctx) {
    if (!ctx.codeChanged) return true;
    if (!WriteTempFileAt(CodeTempFile, 0, ctx.code.data(), ctx.code.size())) {
        ReportOutputError(kTempFileWrite);
        return false;
    }
    return true;
}

// The bytes of a field of `width` bytes (1 or 4) in its location; null when
// the field lies outside it.
uint8_t* FieldBytes(PassContext& ctx, const RelocationRecord& r, uint32_t width) {
    if (r.location == RelocInVtableSlotImage) {
        size_t size = 4 * ctx.slotImage.size();
        // Compared by subtraction, after the position is known to lie within the size, so that no
        // sum can overflow. With 10 bytes, a 4-byte field at position 7 is refused, since 3 bytes
        // are left; one at position 6 just fits.
        if (r.position > size || size - r.position < width) return nullptr;
        return reinterpret_cast<uint8_t*>(ctx.slotImage.data()) + r.position;
    }
    if (r.location != RelocInCodeArea) return nullptr;
    if (r.position > ctx.code.size() || ctx.code.size() - r.position < width) return nullptr;
    ctx.codeChanged = true;
    return ctx.code.data() + r.position;
}

// A field outside its location can be neither read nor written: reported as
// the read failure it would be in the file.
bool ReadWordField(PassContext& ctx, const RelocationRecord& r, uint32_t& value) {
    const uint8_t* field = FieldBytes(ctx, r, 4);
    if (!field) {
        ReportOutputError(kTempFileRead);
        return false;
    }
    std::memcpy(&value, field, 4);
    return true;
}

void WriteWordField(PassContext& ctx, const RelocationRecord& r, uint32_t value) {
    // There is no null check here: the caller must first have read the same record's field with
    // ReadWordField, which fails when the field lies outside its location. memcpy is used because
    // a field need not be aligned.
    std::memcpy(FieldBytes(ctx, r, 4), &value, 4);
}

void ReportAsmError(int32_t number, const RelocationRecord& r) {
    ErrorRecord error;
    if (number == AsmErrorNotEncodable) {
        FillNotEncodableError(error, r.file, r.line);
    } else {
        char text[1024];
        // Clearing the buffer gives an empty text when no callback is set, and the zero put at the
        // end keeps the text terminated even if the callback fills the whole buffer.
        std::memset(text, 0, sizeof text);
        if (AsmErrorTextCallback) AsmErrorTextCallback(2, number, 0, 0, text);
        text[sizeof text - 1] = '\0';
        SetErrorAt(error, kAssemblerError, static_cast<int32_t>(r.file), r.line, 0xFFFFFFFFu);
        error.firstText = text;
    }
    ReportDiagnostic(error);
}

// What happened to one record.
enum class RecordOutcome { Kept, Erased, Failed };

RecordOutcome RebaseAreaReference(PassContext& ctx, RelocationRecord& r) {
    AreaPlacement place = PlacementOfArea(r.target, static_cast<uint32_t>(ctx.slotImage.size()));
    uint32_t value;
    if (!ReadWordField(ctx, r, value)) return RecordOutcome::Failed;
    // The field holds an offset within the area, and adding the distance makes it an offset within
    // the section. Offset 8 in a string area that starts at 96 becomes 104.
    WriteWordField(ctx, r, value + place.distance);
    r.target = place.section;
    return RecordOutcome::Kept;
}

uint32_t ExternalIndexOf(PassContext& ctx, SymbolRecord* symbol) {
    auto found = ctx.externalIndex.find(symbol);
    if (found != ctx.externalIndex.end()) return found->second;
    // Pushed first, so that the new size is the 1-based index: the first symbol gets 1. Later
    // references to the same symbol find it in the map and share the index. The list is written to
    // the target file in this order, so it must not be rearranged.
    ctx.externals.push_back(symbol);
    uint32_t index = static_cast<uint32_t>(ctx.externals.size());
    ctx.externalIndex.emplace(symbol, index);
    return index;
}

RecordOutcome MakeExternalReference(PassContext& ctx, const RelocationRecord& r,
                                    SymbolRecord* symbol) {
    // An 8-bit field has no room for a symbol index and the relative bit, so such a reference
    // cannot be made external.
    if (r.kind == RelocRelative8) {
        ReportAsmError(AsmErrorShortExternal, r);
        return RecordOutcome::Failed;
    }
    uint32_t value;
    // The old value has to be read before the index overwrites it, because it goes into the
    // reference list as the addend. A relative reference to the third symbol leaves 0x80000003 in
    // the field.
    if (!ReadWordField(ctx, r, value)) return RecordOutcome::Failed;
    uint32_t index = ExternalIndexOf(ctx, symbol);
    WriteWordField(ctx, r, r.kind == RelocRelative32 ? index | ExternalRelativeBit : index);
    ctx.references.push_back({r.position, r.location, value});
    return RecordOutcome::Erased;
}

RecordOutcome ResolveDefinedReference(PassContext& ctx, RelocationRecord& r,
                                      const SymbolRecord& symbol) {
    uint32_t slotWords = static_cast<uint32_t>(ctx.slotImage.size());
    uint32_t address = SectionAddressOf(symbol, slotWords);
    if (r.kind == RelocRelative8) {
        // The distance counts from the byte after the field: from position 90 to address 100 with
        // addend 0 it is 9. The 64-bit sum cannot wrap, so the range test below sees the true
        // distance. The addend comes from the record here, while the 32-bit kinds below take it
        // from the field.
        int64_t v = static_cast<int64_t>(static_cast<int32_t>(r.addend)) + address -
                    static_cast<int64_t>(r.position) - 1;
        uint8_t* field = FieldBytes(ctx, r, 1);
        if (v < -128 || v > 127 || !field) {
            ReportAsmError(AsmErrorNotEncodable, r);
            return RecordOutcome::Failed;
        }
        *field = static_cast<uint8_t>(v);
        return RecordOutcome::Erased;
    }
    uint32_t value;
    if (!ReadWordField(ctx, r, value)) return RecordOutcome::Failed;
    if (r.kind == RelocRelative32) {
        // Counted from the end of the 4-byte field. Unsigned wrap-around gives the right backward
        // distance: from position 200 to address 100 with value 0 the field becomes 0xFFFFFF98,
        // which is -104.
        WriteWordField(ctx, r, value + address - r.position - 4);
        return RecordOutcome::Erased;
    }
    WriteWordField(ctx, r, value + address);
    // An absolute address still depends on where its section is loaded, so the record stays, now
    // naming the section instead of the symbol.
    r.target = SymbolCountsAsCode(symbol) ? SectionCode : StorageSection(symbol);
    return RecordOutcome::Kept;
}

RecordOutcome ResolveRecord(PassContext& ctx, RelocationRecord& r) {
    // The tests must run in this order: small numbers are sections, those up to LastRelocationArea
    // are areas, and anything larger is a record's address plus SymbolTargetBias.
    if (r.target <= SectionZeroFilled) return RecordOutcome::Kept;
    if (r.target <= LastRelocationArea) return RebaseAreaReference(ctx, r);
    SymbolRecord* symbol = reinterpret_cast<SymbolRecord*>(
        static_cast<uintptr_t>(r.target - SymbolTargetBias));
    // An address of -1 marks a symbol that the unit does not define.
    if (symbol->address == -1) return MakeExternalReference(ctx, r, symbol);
    return ResolveDefinedReference(ctx, r, *symbol);
}

}  // namespace

uint32_t ReadOnlyDataStart(uint32_t slotImageWords) {
    // Must stay equal to the distance PlacementOfArea gives for ReadOnlyDataArea; otherwise
    // references through a symbol and through the area would point to different places.
    return 4 * (slotImageWords + static_cast<uint32_t>(VirtualBaseTable.size())) +
           LiteralPools.FloatConstantAreaSize;
}

bool SymbolCountsAsCode(const SymbolRecord& symbol) {
    return symbol.kind == SymLabel || GetFunctionTypeLevel(symbol.type) == 1;
}

uint32_t SectionAddressOf(const SymbolRecord& symbol, uint32_t slotImageWords) {
    uint32_t address = static_cast<uint32_t>(symbol.address);
    // Other symbols keep their address as it is; for read-only data it counts from the start of
    // the data, which lies further inside the image.
    if (!SymbolCountsAsCode(symbol) && StorageSection(symbol) == SectionReadOnlyImage)
        address += ReadOnlyDataStart(slotImageWords);
    return address;
}

bool ResolveRelocations(std::vector<uint32_t>& slotImage,
                        std::vector<SymbolRecord*>& externalSymbols,
                        std::vector<ExternalReference>& externalReferences) {
    PassContext ctx{{}, false, slotImage, externalSymbols, {}, externalReferences};
    if (!ReadCode(ctx)) return false;
    // From the last record to the first; the erased ones leave in one step at
    // the end, so the kept ones keep their order.
    std::vector<bool> erased(RelocationRecords.size(), false);
    bool ok = true;
    // Stops at the first failure. The direction also numbers the external symbols, which get their
    // indexes in the order in which this loop meets them.
    for (size_t i = RelocationRecords.size(); ok && i-- > 0;) {
        RecordOutcome outcome = ResolveRecord(ctx, RelocationRecords[i]);
        ok = outcome != RecordOutcome::Failed;
        erased[i] = outcome == RecordOutcome::Erased;
    }
    size_t kept = 0;
    // Closing up in place works because `kept` is never ahead of `i`, so no record is overwritten
    // before it has been copied.
    for (size_t i = 0; i < RelocationRecords.size(); ++i)
        if (!erased[i]) RelocationRecords[kept++] = RelocationRecords[i];
    RelocationRecords.resize(kept);
    // After a failure the code file keeps its old contents, but the slot image and the records may
    // already be changed.
    return ok && WriteCodeBack(ctx);
}
