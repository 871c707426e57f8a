// The target file and its debug part.
//
// Layout: a 68-byte header of seventeen words, then the writable data, the
// read-only image (slot image, virtual-base table, floating constants,
// read-only data, string literals), the code, the relocation table, the
// external-symbol, external-reference and global-symbol tables and, with debug
// information on, the debug part. Numbers are little-endian words; names a
// word count followed by the bytes.
//
// Section-4 addresses: section 4 is the whole read-only image, and the
// read-only data begins ReadOnlyDataStart() bytes into it. Every address the
// file holds for a section-4 symbol -- resolved references, global-symbol
// records and debug records alike -- is relative to the start of section 4,
// never to the start of the read-only data inside it, so a consumer places
// it by adding the load address of section 4 alone.
#pragma once
#include <cstdint>
#include <vector>

#include "output/relocation_pass.h"

struct SymbolRecord;

constexpr uint32_t TargetFileVersion = 4;
constexpr uint32_t TargetHeaderWords = 17;
constexpr uint32_t TargetHeaderSize = 4 * TargetHeaderWords;
// "KRX" and the byte 1, read as a little-endian word.
constexpr uint32_t TargetFileMagic = 0x0158524Bu;

// The header's words by index.
enum TargetHeaderWord : uint32_t {
    HeaderMagic = 0,
    HeaderVersion = 1,
    HeaderZeroFilledSize = 2,
    HeaderWritableSize = 3,
    HeaderReserved4 = 4,
    HeaderGapSize = 5,  // a block between writable data and read-only image; never written
    HeaderReadOnlySize = 6,
    HeaderCodeSize = 7,
    HeaderRelocationCount = 8,
    HeaderExternalCount = 9,
    HeaderExternalBytes = 10,
    HeaderReferenceCount = 11,
    HeaderGlobalCount = 12,
    HeaderGlobalBytes = 13,
    HeaderMinusOne = 14,
    HeaderDebugSize = 15,
    HeaderReserved16 = 16,
};

// External-symbol kinds.
constexpr uint32_t ExternalFunction = 1;
constexpr uint32_t ExternalData = 2;

// The debug part's first 16 bytes and its format word.
extern const uint8_t TargetDebugSignature[16];
constexpr uint32_t TargetDebugFormat = 1;

// Writes the header, the section images, the tables and (with debug
// information on) the debug part to the open target file. False after
// reporting an output error (191, 192, 194).
bool WriteTargetFile(const std::vector<SymbolRecord*>& externalSymbols,
                     const std::vector<ExternalReference>& externalReferences,
                     const std::vector<uint32_t>& slotImage);

// Appends to `out`, pre-order, the symbols of `scope` that the target file
// publishes: placed non-static, non-inline variables and functions of
// namespaces, and non-inline member functions and static data members of
// classes.
void CollectScopeSymbols(const SymbolRecord& scope, std::vector<const SymbolRecord*>& out);

// Writes the debug part at the target file's end; its size through `size`.
// False after reporting 194.
bool WriteTargetDebugPart(uint32_t slotImageWords, uint32_t& size);
// Appends the debug record of one symbol and its subtree to the debug part
// being built: 0 written, 1 skipped (no record). Only while
// WriteTargetDebugPart runs.
int32_t WriteDebugRecord(const SymbolRecord& symbol);
