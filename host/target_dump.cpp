/*
 * Turns a target image into a text listing, ending with a disassembly of its code. The table parts
 * print straight from the image's vectors, while the code part first builds two maps keyed by code
 * offset: the labels of functions and the fields that the loader will fill. It then decodes the
 * bytes in one linear pass and looks up each instruction's offset and span in those maps. Offsets
 * are relative to the start of the code, so branch targets, labels and fields can be compared
 * directly.
 */
#include "host/target_dump.h"

#include <Zydis/Zydis.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "api/vorel.h"
#include "host/debug_part_layout.h"
#include "host/diagnostic_sink.h"
#include "host/library_exports.h"

namespace {

// Indexed by section number; entry 0 stands for any number outside 1 to 4.
const char* const kSectionNames[] = {"?", "code", "writable data", "zero-filled data",
                                     "read-only image"};
static_assert(sizeof kSectionNames / sizeof kSectionNames[0] ==
                  static_cast<uint32_t>(TargetSection::ReadOnly) + 1,
              "one name per section number");

std::string Hex(uint64_t value) {
    // Large enough for "0x", sixteen digits and the NUL; shorter values are padded to eight
    // digits.
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Readable(const std::string& name) {
    // The library's readable name is taken as GBK, so it is converted before it joins the UTF-8
    // listing.
    return GbkToUtf8(Library().TransExterSymbolNameToReadable(name.c_str()));
}

const char* SectionName(uint32_t section) { return kSectionNames[section <= 4 ? section : 0]; }

void DumpSections(const TargetImage& image, std::string& out) {
    out += "sections:\n";
    // Pairs of section number and size. The zero-filled section has no bytes in the image, so its
    // size comes from a number, not from a vector.
    const std::pair<uint32_t, size_t> sizes[] = {
        {1, image.code.size()}, {2, image.writableData.size()}, {3, image.zeroFilledSize},
        {4, image.readOnly.size()}};
    for (const auto& s : sizes)
        out += "  " + std::to_string(s.first) + " " + SectionName(s.first) + ": " +
               std::to_string(s.second) + " bytes\n";
    out += "  debug part: " + std::to_string(image.debugPart.size()) + " bytes\n";
}

void DumpGlobals(const TargetImage& image, std::string& out) {
    out += "global symbols (" + std::to_string(image.globals.size()) + "):\n";
    for (const TargetGlobalSymbol& g : image.globals)
        out += "  " + std::string(SectionName(g.section)) + " +" + Hex(g.address) + "  " +
               Readable(g.name) + "\n";
}

void DumpRelocations(const TargetImage& image, std::string& out) {
    out += "relocations (" + std::to_string(image.relocations.size()) + "):\n";
    for (const TargetRelocation& r : image.relocations)
        out += "  field at image " + Hex(r.imagePosition) + " + base of " +
               SectionName(r.section) + "\n";
}

void DumpExternals(const TargetImage& image, std::string& out) {
    out += "external symbols (" + std::to_string(image.externals.size()) + "):\n";
    for (size_t i = 0; i < image.externals.size(); ++i) {
        const TargetExternalSymbol& e = image.externals[i];
        // Printed from 1, matching the numbers that the reference fields hold.
        out += "  " + std::to_string(i + 1) + (e.kind == 1 ? " function " : " data ") +
               Readable(e.name) + "\n";
    }
    out += "external references (" + std::to_string(image.references.size()) + "):\n";
    for (const TargetExternalReference& r : image.references) {
        // Before loading, the field itself says which symbol it wants: the low 31 bits are its
        // number from 1 and the top bit marks a relative reference. So 0x80000003 is a relative
        // reference to the third symbol.
        uint32_t word = ImageFieldValue(image, r.imagePosition);
        uint32_t index = word & 0x7FFFFFFFu;
        // 0 or a number past the table prints "?" instead of indexing outside the vector.
        std::string name = index >= 1 && index <= image.externals.size()
                               ? Readable(image.externals[index - 1].name)
                               : "?";
        out += "  field at image " + Hex(r.imagePosition) + ((word >> 31) ? " relative to " : " ") +
               name + " + " + std::to_string(r.addend) + "\n";
    }
}

// A function the listing labels, by its code offset: its readable name and,
// when the debug records give it, its size in bytes (0 when not known).
struct CodeLabel {
    std::string name;
    uint32_t size = 0;
};

// The global functions by their symbols, then, from the debug records, every
// function they describe (static and member functions, template instances),
// named by its record where no symbol names it.
std::map<uint64_t, CodeLabel> CodeLabels(const TargetImage& image) {
    std::map<uint64_t, CodeLabel> labels;
    // emplace keeps the first entry, so of several symbols at one address the earliest in the
    // table names the label.
    for (const TargetGlobalSymbol& g : image.globals)
        if (g.section == 1) labels.emplace(g.address, CodeLabel{Readable(g.name), 0});
    DebugPartHeader header;
    std::vector<DebugFunctionRecord> functions;
    // Debug records are optional here: with no debug part, or a header that cannot be read, the
    // labels are those of the symbols alone.
    if (!image.debugPart.empty() && ReadDebugPartHeader(image.debugPart, header))
        ReadDebugFunctions(image.debugPart, header, functions);
    for (const DebugFunctionRecord& f : functions) {
        // Skipped before the lookup below, because operator[] would add an empty label for such a
        // record.
        if (f.start >= image.code.size() || f.name.empty()) continue;
        CodeLabel& label = labels[f.start];
        // A name taken from a symbol stays, but the size is set either way, since symbols carry
        // none.
        if (label.name.empty()) label.name = GbkToUtf8(f.name.c_str());
        label.size = f.size;
    }
    return labels;
}

// " <NAME>" for a function's start, " <NAME+0xN>" for a place inside a
// function whose size is known, and empty for any other offset.
std::string TargetName(const std::map<uint64_t, CodeLabel>& labels, uint64_t target) {
    // upper_bound finds the first label after the target, so the one before it is the nearest at
    // or below. With a label at 0x10 of size 0x20, target 0x18 gives "<NAME+0x8>", while 0x30 lies
    // just past the end and gives nothing.
    auto next = labels.upper_bound(target);
    if (next == labels.begin()) return "";
    --next;
    if (next->first == target) return " <" + next->second.name + ">";
    uint64_t inside = target - next->first;
    // An unknown size is 0, so this also rejects every inner offset of such a function and only
    // its exact start is named.
    if (inside >= next->second.size) return "";
    char offset[24];
    std::snprintf(offset, sizeof offset, "+0x%llX", static_cast<unsigned long long>(inside));
    return " <" + next->second.name + offset + ">";
}

// An external symbol that a field of the code refers to.
struct ExternalField {
    std::string name;
    // Signed, so that an offset below the symbol can be shown with a minus.
    int32_t addend;
};

// What the loader puts into the fields of the code: the relocated ones (as
// notes) and the external references, by the field's code offset.
struct CodeFields {
    // Both maps are ordered, which lets InstructionText pick out the fields within an
    // instruction's bytes with lower_bound.
    std::map<uint64_t, std::string> relocations;
    std::map<uint64_t, ExternalField> externals;
};

CodeFields FindCodeFields(const TargetImage& image) {
    CodeFields fields;
    TargetSection section;
    uint32_t offset = 0;
    // A relocation may also patch one of the data sections; those have no place in the disassembly
    // and are left out.
    for (const TargetRelocation& r : image.relocations)
        if (LocateImageField(image, r.imagePosition, section, offset) &&
            section == TargetSection::Code)
            fields.relocations[offset] = std::string("+ base of ") + SectionName(r.section);
    for (const TargetExternalReference& r : image.references) {
        if (!LocateImageField(image, r.imagePosition, section, offset) ||
            section != TargetSection::Code)
            continue;
        uint32_t index = ImageFieldValue(image, r.imagePosition) & 0x7FFFFFFFu;
        // A field that names no symbol in the table gets no entry, so its instruction is printed
        // as decoded.
        if (index >= 1 && index <= image.externals.size())
            fields.externals[offset] = {Readable(image.externals[index - 1].name),
                                        static_cast<int32_t>(r.addend)};
    }
    return fields;
}

// The offset a relative call or jump operand reaches; false for any other operand.
bool RelativeTarget(const ZydisDecodedInstruction& instruction, const ZydisDecodedOperand& operand,
                    uint64_t offset, ZyanU64& target) {
    // The instruction's code offset is passed as its address, so the result is a code offset too.
    // A five-byte call at 0x10 with displacement 0x20 reaches 0x10 + 5 + 0x20 = 0x35.
    return operand.type == ZYDIS_OPERAND_TYPE_IMMEDIATE && operand.imm.is_relative &&
           ZYAN_SUCCESS(ZydisCalcAbsoluteAddress(&instruction, &operand, offset, &target));
}

#ifdef ZYDIS_DISABLE_FORMATTER
// Without Zydis's formatter (the Windows build) an instruction is shown as its
// mnemonic, and a relative call or jump with the offset it reaches.
struct InstructionPrinter {
    // Nothing to set up; it exists so that DumpCode can use either printer in the same way.
    bool Init() { return true; }
    bool Format(const ZydisDecodedInstruction& instruction, const ZydisDecodedOperand* operands,
                uint64_t address, char* text, size_t size) {
        const char* mnemonic = ZydisMnemonicGetString(instruction.mnemonic);
        std::string line = mnemonic ? mnemonic : "?";
        for (uint8_t i = 0; i < instruction.operand_count_visible; ++i) {
            ZyanU64 target = 0;
            // The target is added as a plain number; InstructionText appends the function's name
            // after it.
            if (RelativeTarget(instruction, operands[i], address, target)) line += " " + Hex(target);
        }
        std::snprintf(text, size, "%s", line.c_str());
        return true;
    }
};
#else
// Intel syntax, with the size of every memory operand.
struct InstructionPrinter {
    ZydisFormatter formatter;
    // Has to succeed before Format is called, as it fills in the formatter that Format uses.
    bool Init() {
        return ZYAN_SUCCESS(ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL)) &&
               ZYAN_SUCCESS(ZydisFormatterSetProperty(&formatter, ZYDIS_FORMATTER_PROP_FORCE_SIZE,
                                                      ZYAN_TRUE));
    }
    bool Format(const ZydisDecodedInstruction& instruction, const ZydisDecodedOperand* operands,
                uint64_t address, char* text, size_t size) {
        // The address is the code offset, so the targets printed in the text agree with the
        // offsets in the left column.
        return ZYAN_SUCCESS(ZydisFormatterFormatInstruction(&formatter, &instruction, operands,
                                                           instruction.operand_count_visible, text,
                                                           size, address, nullptr));
    }
};
#endif

// An instruction's bytes beside its offset, as many on a line as objdump
// shows; the text follows the first line's bytes.
constexpr size_t kBytesPerLine = 7;

void AppendInstruction(const uint8_t* bytes, size_t length, uint64_t offset,
                       const std::string& text, std::string& out) {
    // Each further line shows the offset of its own first byte. A ten-byte instruction at 0x20
    // gives seven bytes at 0x20 and three at 0x27.
    for (size_t first = 0; first < length; first += kBytesPerLine) {
        std::string line = "  " + Hex(offset + first) + " ";
        for (size_t i = first; i < length && i < first + kBytesPerLine; ++i) {
            // Room for a space, two digits and the NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
            line += hex;
        }
        if (first == 0) {
            // Pads three columns for each missing byte so that the texts line up: a two-byte
            // instruction gets 15 spaces. The min keeps the unsigned subtraction from wrapping
            // when the instruction is longer than one line.
            line.resize(line.size() + 3 * (kBytesPerLine - std::min(length, kBytesPerLine)), ' ');
            line += "  " + text;
        }
        out += line + "\n";
    }
}

// The external symbol a relative call or jump reaches through its field, or null.
const ExternalField* ExternalTarget(const ZydisDecodedInstruction& instruction,
                                    const ZydisDecodedOperand* operands, uint64_t offset,
                                    const CodeFields& fields) {
    for (uint8_t i = 0; i < instruction.operand_count_visible; ++i) {
        // A loader field is four bytes wide, so short jumps with an 8-bit displacement cannot hold
        // one.
        if (operands[i].type != ZYDIS_OPERAND_TYPE_IMMEDIATE || !operands[i].imm.is_relative ||
            instruction.raw.imm[0].size != 32)
            continue;
        // The map is keyed by where the field lies, not by where the instruction starts. A call at
        // 0x20 with a one-byte opcode has its field at 0x21. The pointer returned leads into
        // fields, which must outlive it.
        auto found = fields.externals.find(offset + instruction.raw.imm[0].offset);
        if (found != fields.externals.end()) return &found->second;
    }
    return nullptr;
}

// One instruction's text: a relative call or jump names the function it
// reaches, or the external symbol its field refers to; the fields the loader
// fills follow as notes.
std::string InstructionText(const ZydisDecodedInstruction& instruction,
                            const ZydisDecodedOperand* operands, uint64_t offset,
                            const char* formatted, const std::map<uint64_t, CodeLabel>& labels,
                            const CodeFields& fields) {
    // Looked up first, because such a field holds a symbol number until loading, and the target
    // computed from it as a displacement would mean nothing.
    const ExternalField* external = ExternalTarget(instruction, operands, offset, fields);
    std::string text;
    if (external) {
        const char* mnemonic = ZydisMnemonicGetString(instruction.mnemonic);
        text = std::string(mnemonic ? mnemonic : "?") + " <" + external->name;
        if (external->addend != 0) {
            char addend[24];
            // The magnitude is formed in unsigned arithmetic, which also works for the lowest
            // int32_t, where a signed negation would overflow. An addend of -4 prints as "-0x4".
            std::snprintf(addend, sizeof addend, external->addend < 0 ? "-0x%X" : "+0x%X",
                          external->addend < 0 ? 0u - static_cast<uint32_t>(external->addend)
                                               : static_cast<uint32_t>(external->addend));
            text += addend;
        }
        text += ">";
    } else {
        // The formatted text already shows the target's offset; the name is added only when a
        // label covers it.
        text = formatted;
        for (uint8_t i = 0; i < instruction.operand_count_visible; ++i) {
            ZyanU64 target = 0;
            if (RelativeTarget(instruction, operands[i], offset, target))
                text += TargetName(labels, target);
        }
    }
    // Fields that start in [offset, end) belong to this instruction. At offset 0x10 with length 5,
    // a field at 0x11 is noted here and one at 0x15 goes to the next instruction.
    uint64_t end = offset + instruction.length;
    for (auto n = fields.relocations.lower_bound(offset); n != fields.relocations.end() && n->first < end; ++n)
        text += "  ; " + n->second;
    // When the symbol is already named as the branch target, a note would show it twice.
    if (!external)
        for (auto n = fields.externals.lower_bound(offset); n != fields.externals.end() && n->first < end; ++n)
            text += "  ; " + n->second.name;
    return text;
}

void DumpCode(const TargetImage& image, std::string& out) {
    out += "code:\n";
    ZydisDecoder decoder;
    InstructionPrinter printer;
    // The image holds 32-bit x86 code, so the decoder runs in that mode whatever the host is.
    if (ZYAN_FAILED(ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32,
                                     ZYDIS_STACK_WIDTH_32)) ||
        !printer.Init()) {
        out += "  (the disassembler cannot start)\n";
        return;
    }
    // Both maps are built once before the pass, and the text of every instruction reads from them.
    std::map<uint64_t, CodeLabel> labels = CodeLabels(image);
    CodeFields fields = FindCodeFields(image);
    size_t offset = 0;
    while (offset < image.code.size()) {
        const uint8_t* bytes = image.code.data() + offset;
        auto label = labels.find(offset);
        // Printed when an instruction begins exactly at the label; a label inside a decoded
        // instruction, or at the very end of the code, gets no line.
        if (label != labels.end()) out += "\n" + label->second.name + ":\n";
        ZydisDecodedInstruction instruction;
        ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
        char text[256];
        // The decoder is told how many bytes remain, so an instruction cut off by the end of the
        // code fails to decode instead of being read past the buffer.
        if (ZYAN_FAILED(ZydisDecoderDecodeFull(&decoder, bytes, image.code.size() - offset,
                                               &instruction, operands)) ||
            !printer.Format(instruction, operands, offset, text, sizeof text)) {
            // Bytes that do not decode are listed one at a time. Moving on by a single byte lets
            // decoding pick up again at the next possible start, and the loop still ends.
            AppendInstruction(bytes, 1, offset, "db " + Hex(*bytes), out);
            ++offset;
            continue;
        }
        AppendInstruction(bytes, instruction.length, offset,
                          InstructionText(instruction, operands, offset, text, labels, fields), out);
        offset += instruction.length;
    }
}

}  // namespace

std::string DumpTargetImage(const TargetImage& image) {
    std::string out;
    DumpSections(image, out);
    DumpGlobals(image, out);
    DumpRelocations(image, out);
    DumpExternals(image, out);
    DumpCode(image, out);
    return out;
}
