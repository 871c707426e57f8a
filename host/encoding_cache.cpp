/*
 * Remembers finished encodings in one table keyed by a record's shape, so that records differing
 * only in values share an entry. ShapeOf reduces a record to its key, and both the look-up and the
 * store go through it, so they always agree on what counts as the same shape. Applying a template
 * copies the remembered bytes, overwrites the fields that vary with this record's values and fills
 * the answer. A pointer from FindEncodingTemplate points into the table, so use it before the next
 * RememberEncodingTemplate, which may overwrite or clear entries.
 */
#include "host/encoding_cache.h"

#include <cstring>
#include <unordered_map>

#include "host/encoder_record_forms.h"

namespace {

using namespace host_encoder;

// Mnemonic (8 words), prefix word, three operands of three words each.
constexpr int KeyWords = 18;

struct ShapeKey {
    // Compared and hashed as a whole, so every word must be set: 8 of name, 1 of prefixes, 3 times
    // 3 of operands.
    uint32_t words[KeyWords];
    bool operator==(const ShapeKey& other) const {
        return std::memcmp(words, other.words, sizeof words) == 0;
    }
};

struct ShapeHash {
    size_t operator()(const ShapeKey& key) const {
        // FNV-1a, taken a word at a time instead of a byte at a time.
        uint32_t hash = 2166136261u;
        for (uint32_t word : key.words) hash = (hash ^ word) * 16777619u;
        return hash;
    }
};

// A bound on the table; shapes are few in practice, `_asm` code could make many.
constexpr size_t MaxTemplates = 1 << 16;

std::unordered_map<ShapeKey, EncodingTemplate, ShapeHash>& Templates() {
    static std::unordered_map<ShapeKey, EncodingTemplate, ShapeHash> templates;
    return templates;
}

// Value classes; 0 is "the value does not matter".
constexpr uint8_t ClassNone = 0, ClassFullWord = 1, ClassZero = 2, ClassDisp8 = 3, ClassDisp32 = 4;

uint8_t WidthClass(int64_t value) {
    if (value >= -128 && value <= 127) return 1;
    if (value >= -32768 && value <= 32767) return 2;
    return 3;
}

// An immediate's class: its signed and unsigned widths, its sign, whether it
// is 1, and whether a 16-bit value read as signed fits 8 bits (0xFFFF for a
// 16-bit destination is -1, an 8-bit field; 0x8000 is not).
uint8_t ImmediateClass(uint32_t kind, uint32_t value) {
    int64_t s = SignExtendedImmediate(kind, value);
    uint32_t u = ZeroExtendedImmediate(kind, value);
    uint8_t unsignedWidth = u <= 0xFF ? 1 : u <= 0xFFFF ? 2 : 3;
    int16_t narrowed = static_cast<int16_t>(u & 0xFFFF);
    bool narrowsToByte = u <= 0xFFFF && narrowed >= -128 && narrowed <= 127;
    // Bits 0-1 hold the signed width, 2-3 the unsigned width, 4 the sign, 5 "is 1", 6 the byte
    // fit. Bit 7 is always set, which keeps the result apart from the small Class constants. A
    // 16-bit 0xFFFF gives 0x80 + 1 + 8 + 0x10 + 0x40 = 0xD9.
    return static_cast<uint8_t>(0x80 | WidthClass(s) | unsignedWidth << 2 | (s < 0) << 4 |
                                (s == 1) << 5 | narrowsToByte << 6);
}

uint8_t DisplacementClass(const HostAsmOperand& op) {
    // A relocated displacement, or an address without registers, takes the full field whatever its
    // value, so small and large values share one shape.
    if (op.extra || (!op.base && !op.index)) return ClassFullWord;
    int32_t d = static_cast<int32_t>(op.value);
    if (d == 0) return ClassZero;
    return d >= -128 && d <= 127 ? ClassDisp8 : ClassDisp32;
}

// The three key words of one operand; fields its kind does not use are left out.
void OperandShape(const HostAsmOperand& op, uint32_t* out) {
    uint8_t base = 0, index = 0, scale = 0, valueClass = ClassNone;
    bool relocated = false;
    if (op.kind >= KindMemNoSize && op.kind <= KindMem128) {
        base = op.base;
        index = op.index;
        // Without an index the scale has no effect; zeroing it lets such records share a key.
        scale = op.index ? op.scale : 0;
        valueClass = DisplacementClass(op);
        relocated = op.extra != 0;
    } else if (op.kind >= KindImm32 && op.kind <= KindImm8) {
        relocated = op.extra != 0;
        valueClass =
            op.kind == KindImm32 && relocated ? ClassFullWord : ImmediateClass(op.kind, op.value);
    } else if (op.kind != KindNone && op.kind != KindCodeShort && op.kind != KindCodeNear) {
        // registers
        base = op.base;
    }
    out[0] = op.kind;
    out[1] = base | index << 8 | scale << 16 | static_cast<uint32_t>(valueClass) << 24;
    // Only whether there is a relocation enters the key; which target it names is read from the
    // record when the template is applied.
    out[2] = relocated;
}

ShapeKey ShapeOf(const HostAsmRecord& record) {
    ShapeKey key;
    char name[32] = {};
    // The copy stops at the terminator and the rest stays zero, so bytes after the name cannot
    // split a shape.
    for (size_t i = 0; i < sizeof name && record.mnemonic[i]; ++i) name[i] = record.mnemonic[i];
    std::memcpy(key.words, name, sizeof name);
    key.words[8] = record.prefixes;
    for (int i = 0; i < 3; ++i) OperandShape(record.operands[i], key.words + 9 + 3 * i);
    return key;
}

// Code operands leave their value out of the key, so a template holding one must suit any target.
bool HasCodeTarget(const HostAsmRecord& record) {
    for (const HostAsmOperand& op : record.operands)
        if (op.kind == KindCodeShort || op.kind == KindCodeNear) return true;
    return false;
}

// The value a field receives, as the encoder was given it.
int64_t FieldValue(const FieldWrite& write, const HostAsmOperand& op) {
    switch (write.source) {
    case FieldSource::ImmediateSigned:
        return SignExtendedImmediate(op.kind, op.value);
    case FieldSource::ImmediateUnsigned:
        return ZeroExtendedImmediate(op.kind, op.value);
    case FieldSource::ImmediateNarrowed: {
        int64_t narrowed;
        // A value with no narrowed form falls back to plain sign extension.
        if (NarrowedImmediate(op.kind, op.value, narrowed)) return narrowed;
        return SignExtendedImmediate(op.kind, op.value);
    }
    case FieldSource::Displacement:
        return static_cast<int32_t>(op.value);
    default:  // Word
        return op.value;
    }
}

void StoreLittleEndian(uint8_t* at, int64_t value, uint8_t size) {
    // Keeps the low `size` bytes: -2 in one byte becomes FE, in four FE FF FF FF.
    for (uint8_t i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

}  // namespace

const EncodingTemplate* FindEncodingTemplate(const HostAsmRecord& record) {
    auto& templates = Templates();
    auto found = templates.find(ShapeOf(record));
    return found == templates.end() ? nullptr : &found->second;
}

void RememberEncodingTemplate(const HostAsmRecord& record, const EncodingTemplate& encoding) {
    // The refusal may come from this target's distance, which the key does not show; remembering
    // it would refuse nearer targets too.
    if (encoding.result < 0 && HasCodeTarget(record)) return;
    auto& templates = Templates();
    // Emptying the table outright bounds its size without tracking use; the shapes are simply
    // learned again.
    if (templates.size() >= MaxTemplates) templates.clear();
    templates[ShapeOf(record)] = encoding;
}

bool ApplyEncodingTemplate(const EncodingTemplate& encoding, const HostAsmRecord& record,
                           uint32_t codePosition, uint8_t* bytes, CachedAnswer& answer) {
    // A refused shape writes no bytes yet still returns true, so the caller has to look at
    // encoding.result as well.
    if (encoding.result > 0) {
        std::memcpy(bytes, encoding.bytes, static_cast<size_t>(encoding.result));
        for (uint8_t i = 0; i < encoding.writeCount; ++i) {
            const FieldWrite& write = encoding.writes[i];
            const HostAsmOperand& op = record.operands[write.operand];
            int64_t value;
            if (write.source == FieldSource::BranchDisplacement) {
                // Counted from the instruction's end in 64 bits, so it cannot wrap before the
                // range check. Target 0x120 from a 2-byte jump at 0x100 gives 0x1E. On false,
                // bytes may already be partly filled and answer is untouched.
                value = static_cast<int64_t>(op.value) - codePosition - encoding.result;
                int64_t reach = write.size == 1 ? 0x80 : 0x80000000LL;
                if (value < -reach || value >= reach) return false;
            } else {
                value = FieldValue(write, op);
            }
            StoreLittleEndian(bytes + write.offset, value, write.size);
        }
    }
    for (int i = 0; i < 2; ++i) {
        int8_t source = encoding.targetOperand[i];
        // Targets come from this record, not from the one that made the template; -1 means no
        // target, given as 0.
        answer.targets[i] = source >= 0 ? record.operands[source].extra : 0;
        answer.offsets[i] = encoding.offsets[i];
    }
    answer.codeFieldOffset = encoding.codeFieldOffset;
    answer.codeFieldIsRelative = encoding.codeFieldIsRelative;
    return true;
}
