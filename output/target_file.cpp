/*
 * Writes the finished unit to the target file: a header, the writable data, the read-only image,
 * the code, then the relocation, external and global symbol tables, and the debug part when it is
 * switched on. It relies on the relocation pass having run, since it takes over that pass's
 * patched code, reduced records and external lists. The header goes out twice, because the totals
 * for names and debug data are known only after those parts are written. Each step returns false
 * on failure, which stops the steps after it.
 */
#include "output/target_file.h"

#include <cstdio>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/internal_names.h"
#include "core/symbol_record.h"
#include "core/temp_file_io.h"
#include "core/type_queries.h"
#include "core/virtual_base_table.h"
#include "output/output_errors.h"
#include "output/target_writing.h"
#include "parser/declarations/storage.h"

namespace {

using Header = uint32_t[TargetHeaderWords];

// The zero-filled data, then the guard bits of local statics in whole bytes.
uint32_t ZeroFilledSectionSize() {
    // Rounded up to whole bytes: 8 guards take 1 byte, 9 take 2.
    return Storage.ZeroFilledDataSize + CurrentCompile.StaticGuardCount / 8 +
           (CurrentCompile.StaticGuardCount % 8 != 0 ? 1 : 0);
}

uint32_t ReadOnlyImageSize(uint32_t slotWords) {
    // This size is calculated, not measured, so it must equal the sum of the parts that
    // PutReadOnlyImage writes; the code's position in the file follows from it.
    return ReadOnlyDataStart(slotWords) + Storage.ReadOnlyDataSize +
           LiteralPools.StringLiteralAreaSize;
}

// The position of a field in the concatenation writable data, gap block,
// read-only image, code.
uint32_t ImagePositionOf(const Header& h, uint32_t location, uint32_t position) {
    // The slot image opens the read-only image, so its fields need no further offset, while the
    // code lies behind the whole image. With 100 bytes of writable data, no gap and a 60-byte
    // image, position 4 becomes 104 in the slot image and 164 in the code.
    uint32_t base = h[HeaderWritableSize] + h[HeaderGapSize];
    if (location == RelocInVtableSlotImage) return base + position;
    return base + h[HeaderReadOnlySize] + position;
}

void FillHeader(Header& h, const std::vector<SymbolRecord*>& externals,
                const std::vector<ExternalReference>& references, uint32_t slotWords) {
    // The clearing is needed: the caller's array is uninitialised, and the byte totals for
    // external and global names are later added up in place from 0.
    for (uint32_t& word : h) word = 0;
    h[HeaderMagic] = TargetFileMagic;
    h[HeaderVersion] = TargetFileVersion;
    h[HeaderZeroFilledSize] = ZeroFilledSectionSize();
    h[HeaderWritableSize] = Storage.WritableDataSize;
    h[HeaderReadOnlySize] = ReadOnlyImageSize(slotWords);
    h[HeaderCodeSize] = CurrentCompile.CodePosition;
    h[HeaderRelocationCount] = static_cast<uint32_t>(RelocationRecords.size());
    h[HeaderExternalCount] = static_cast<uint32_t>(externals.size());
    h[HeaderReferenceCount] = static_cast<uint32_t>(references.size());
    h[HeaderMinusOne] = 0xFFFFFFFFu;
}

bool PutHeader(const Header& h) {
    for (uint32_t word : h)
        if (!PutTargetWord(word)) return false;
    return true;
}

// Copies the first `size` bytes of a data temporary file; bytes never written
// there read as 0, since one byte is written just past them first.
bool CopyDataTempFile(std::FILE* file, uint32_t size) {
    if (size == 0) return true;
    const uint8_t pad = 0;
    // Extends a file that is too short. With size 12 and 5 bytes written, the pad lands at offset
    // 12 and bytes 5 to 11 read as 0. The pad itself is not copied, since the read stops at
    // `size`.
    if (!WriteTempFileAt(file, size, &pad, 1)) {
        ReportOutputError(kTempFileWrite);
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (!ReadTempFileBack(file, bytes.data(), size)) return false;
    return PutTargetBytes(bytes.data(), size);
}

bool PutWords(const void* words, size_t count) { return PutTargetBytes(words, 4 * count); }

bool PutReadOnlyImage(const std::vector<uint32_t>& slotImage) {
    // The order is that of PlacementOfArea, whose distances are already in the patched fields;
    // moving a part would make those references point to the wrong data.
    if (!PutWords(slotImage.data(), slotImage.size())) return false;
    if (!PutWords(VirtualBaseTable.data(), VirtualBaseTable.size())) return false;
    std::vector<uint8_t> floats = FloatConstantAreaBytes();
    if (!PutTargetBytes(floats.data(), floats.size())) return false;
    if (!CopyDataTempFile(ConstDataTempFile, Storage.ReadOnlyDataSize)) return false;
    std::vector<uint8_t> strings = StringLiteralAreaBytes();
    return PutTargetBytes(strings.data(), strings.size());
}

bool PutCode() {
    if (CurrentCompile.CodePosition == 0) return true;
    std::vector<uint8_t> code(CurrentCompile.CodePosition);
    // Reads the temporary file again, so the patched code must have been written back before.
    if (!ReadTempFileBack(CodeTempFile, code.data(), CurrentCompile.CodePosition)) return false;
    return PutTargetBytes(code.data(), code.size());
}

bool PutRelocationTable(const Header& h) {
    // Each entry is two words: the field's position in the image and the section whose address is
    // to be added.
    for (const RelocationRecord& r : RelocationRecords)
        if (!PutTargetWord(ImagePositionOf(h, r.location, r.position)) ||
            !PutTargetWord(r.target))
            return false;
    return true;
}

bool PutExternalSymbols(Header& h, const std::vector<SymbolRecord*>& externals) {
    std::string name;
    // Written in list order, because the fields in the code and slot image refer to these symbols
    // by their 1-based place in the list.
    for (const SymbolRecord* symbol : externals) {
        MakeSymbolExternalName(*symbol, name);
        uint32_t kind =
            GetFunctionTypeLevel(symbol->type) == 1 ? ExternalFunction : ExternalData;
        if (!PutTargetName(name) || !PutTargetWord(kind)) return false;
        // The entry size is the name's length plus 8, so a name of 5 characters adds 13. It
        // changes the header in memory after its first copy has gone out.
        h[HeaderExternalBytes] += 8 + static_cast<uint32_t>(name.size());
    }
    return true;
}

bool PutExternalReferences(const Header& h, const std::vector<ExternalReference>& references) {
    for (const ExternalReference& r : references)
        if (!PutTargetWord(ImagePositionOf(h, r.location, r.position)) ||
            !PutTargetWord(r.value))
            return false;
    return true;
}

bool PutGlobalSymbols(Header& h, uint32_t slotWords) {
    std::vector<const SymbolRecord*> symbols;
    CollectScopeSymbols(GlobalSpace, symbols);
    h[HeaderGlobalCount] = static_cast<uint32_t>(symbols.size());
    std::string name;
    // Runs from the last symbol to the first, so the table holds them in the reverse of the order
    // in which they were collected.
    for (size_t i = symbols.size(); i-- > 0;) {
        const SymbolRecord& s = *symbols[i];
        MakeSymbolExternalName(s, name);
        uint32_t section = SymbolCountsAsCode(s) ? SectionCode : StorageSection(s);
        if (!PutTargetWord(section) || !PutTargetWord(SectionAddressOf(s, slotWords)) ||
            !PutTargetName(name))
            return false;
        h[HeaderGlobalBytes] += 12 + static_cast<uint32_t>(name.size());
    }
    return true;
}

bool IsGlobalSymbol(const SymbolRecord& r) {
    // A symbol without an address is not defined here and is left out. In a class, a function
    // counts unless it is inline, and a data member counts only if it is static. Elsewhere static
    // and inline symbols both stay out, so FlagStatic has opposite effects inside and outside a
    // class.
    if (r.address == -1) return false;
    if (r.parent && r.parent->kind == SymClass)
        return GetFunctionTypeLevel(r.type) == 1 ? !(r.flags & FlagInline)
                                                 : (r.flags & FlagStatic) != 0;
    return !(r.flags & (FlagStatic | FlagInline));
}

}  // namespace

void CollectScopeSymbols(const SymbolRecord& scope, std::vector<const SymbolRecord*>& out) {
    // Goes depth first through namespaces and classes and appends to `out` without clearing it.
    // The pointers refer to the records inside the scope tree, so the tree must not change while
    // they are in use.
    for (const SymbolRecord& child : scope.children) {
        if (child.kind == SymVariable) {
            if (IsGlobalSymbol(child)) out.push_back(&child);
        } else if (child.kind == SymNamespace || child.kind == SymClass) {
            CollectScopeSymbols(child, out);
        }
    }
}

bool WriteTargetFile(const std::vector<SymbolRecord*>& externalSymbols,
                     const std::vector<ExternalReference>& externalReferences,
                     const std::vector<uint32_t>& slotImage) {
    uint32_t slotWords = static_cast<uint32_t>(slotImage.size());
    Header h;
    FillHeader(h, externalSymbols, externalReferences, slotWords);
    // This first copy reserves the space and still lacks the totals filled in below.
    if (!PutHeader(h)) return false;
    if (!CopyDataTempFile(DataTempFile, Storage.WritableDataSize)) return false;
    if (!PutReadOnlyImage(slotImage) || !PutCode() || !PutRelocationTable(h)) return false;
    if (!PutExternalSymbols(h, externalSymbols) || !PutExternalReferences(h, externalReferences))
        return false;
    if (!PutGlobalSymbols(h, slotWords)) return false;
    if (DebugInfoSwitch && !WriteTargetDebugPart(slotWords, h[HeaderDebugSize])) return false;
    // The header has a fixed number of words, so the second copy covers the first exactly and the
    // parts behind it stay in place.
    return SeekTarget(0) && PutHeader(h);
}
