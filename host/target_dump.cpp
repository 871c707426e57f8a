#include "host/target_dump.h"

#include <Zydis/Zydis.h>

#include <cstdio>
#include <map>

#include "api/vorel.h"
#include "host/library_exports.h"
#include "host/diagnostic_sink.h"

namespace {

const char* const kSectionNames[] = {"?", "code", "writable data", "zero-filled data",
                                     "read-only image"};
static_assert(sizeof kSectionNames / sizeof kSectionNames[0] ==
                  static_cast<uint32_t>(TargetSection::ReadOnly) + 1,
              "one name per section number");

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Readable(const std::string& name) {
    return GbkToUtf8(Library().TransExterSymbolNameToReadable(name.c_str()));
}

const char* SectionName(uint32_t section) { return kSectionNames[section <= 4 ? section : 0]; }

void DumpSections(const TargetImage& image, std::string& out) {
    out += "sections:\n";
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
        out += "  " + std::to_string(i + 1) + (e.kind == 1 ? " function " : " data ") +
               Readable(e.name) + "\n";
    }
    out += "external references (" + std::to_string(image.references.size()) + "):\n";
    for (const TargetExternalReference& r : image.references) {
        uint32_t word = ImageFieldValue(image, r.imagePosition);
        uint32_t index = word & 0x7FFFFFFFu;
        std::string name = index >= 1 && index <= image.externals.size()
                               ? Readable(image.externals[index - 1].name)
                               : "?";
        out += "  field at image " + Hex(r.imagePosition) + ((word >> 31) ? " relative to " : " ") +
               name + " + " + std::to_string(r.addend) + "\n";
    }
}

// Code offsets of the global functions, by offset.
std::map<uint64_t, std::string> CodeSymbols(const TargetImage& image) {
    std::map<uint64_t, std::string> symbols;
    for (const TargetGlobalSymbol& g : image.globals)
        if (g.section == 1) symbols.emplace(g.address, Readable(g.name));
    return symbols;
}

// What the loader puts into the relocated and external fields of the code, by
// the field's code offset.
std::map<uint64_t, std::string> CodeFieldNotes(const TargetImage& image) {
    std::map<uint64_t, std::string> notes;
    TargetSection section;
    uint32_t offset = 0;
    for (const TargetRelocation& r : image.relocations)
        if (LocateImageField(image, r.imagePosition, section, offset) &&
            section == TargetSection::Code)
            notes[offset] = std::string("+ base of ") + SectionName(r.section);
    for (const TargetExternalReference& r : image.references) {
        if (!LocateImageField(image, r.imagePosition, section, offset) ||
            section != TargetSection::Code)
            continue;
        uint32_t index = ImageFieldValue(image, r.imagePosition) & 0x7FFFFFFFu;
        if (index >= 1 && index <= image.externals.size())
            notes[offset] = Readable(image.externals[index - 1].name);
    }
    return notes;
}

#ifdef ZYDIS_DISABLE_FORMATTER
// Without Zydis's formatter (the Windows build) an instruction is shown as its
// mnemonic and its bytes.
struct InstructionPrinter {
    bool Init() { return true; }
    bool Format(const ZydisDecodedInstruction& instruction, const ZydisDecodedOperand*,
                const uint8_t* bytes, uint64_t, char* text, size_t size) {
        const char* mnemonic = ZydisMnemonicGetString(instruction.mnemonic);
        std::string line = mnemonic ? mnemonic : "?";
        if (line.size() < 8) line.resize(8, ' ');
        line += " [";
        for (uint8_t i = 0; i < instruction.length; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", bytes[i]);
            line += hex;
        }
        std::snprintf(text, size, "%s]", line.c_str());
        return true;
    }
};
#else
struct InstructionPrinter {
    ZydisFormatter formatter;
    bool Init() { return ZYAN_SUCCESS(ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL)); }
    bool Format(const ZydisDecodedInstruction& instruction, const ZydisDecodedOperand* operands,
                const uint8_t*, uint64_t address, char* text, size_t size) {
        return ZYAN_SUCCESS(ZydisFormatterFormatInstruction(&formatter, &instruction, operands,
                                                           instruction.operand_count_visible, text,
                                                           size, address, nullptr));
    }
};
#endif

void DumpCode(const TargetImage& image, std::string& out) {
    out += "code:\n";
    ZydisDecoder decoder;
    InstructionPrinter printer;
    if (ZYAN_FAILED(ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32,
                                     ZYDIS_STACK_WIDTH_32)) ||
        !printer.Init()) {
        out += "  (the disassembler cannot start)\n";
        return;
    }
    std::map<uint64_t, std::string> symbols = CodeSymbols(image);
    std::map<uint64_t, std::string> notes = CodeFieldNotes(image);
    size_t offset = 0;
    while (offset < image.code.size()) {
        auto symbol = symbols.find(offset);
        if (symbol != symbols.end()) out += symbol->second + ":\n";
        ZydisDecodedInstruction instruction;
        ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
        char text[256];
        if (ZYAN_FAILED(ZydisDecoderDecodeFull(&decoder, image.code.data() + offset,
                                               image.code.size() - offset, &instruction,
                                               operands)) ||
            !printer.Format(instruction, operands, image.code.data() + offset, offset, text,
                            sizeof text)) {
            out += "  " + Hex(offset) + "  db " + Hex(image.code[offset]) + "\n";
            ++offset;
            continue;
        }
        std::string line = "  " + Hex(offset) + "  " + text;
        for (auto n = notes.lower_bound(offset); n != notes.end() && n->first < offset + instruction.length; ++n)
            line += "  ; " + n->second;
        // A relative branch or call names the function it reaches.
        for (uint8_t i = 0; i < instruction.operand_count_visible; ++i) {
            ZyanU64 target = 0;
            if (operands[i].type == ZYDIS_OPERAND_TYPE_IMMEDIATE && operands[i].imm.is_relative &&
                ZYAN_SUCCESS(ZydisCalcAbsoluteAddress(&instruction, &operands[i], offset, &target))) {
                auto found = symbols.find(target);
                if (found != symbols.end()) line += "  ; " + found->second;
            }
        }
        out += line + "\n";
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
