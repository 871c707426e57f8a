// A readable listing of a checked target image: its sections, global symbols,
// relocations, external symbols and references, and its code disassembled as
// objdump shows it: a label line before each function (by its global symbol
// or, in a target with debug information, by its debug record), each
// instruction's offset, bytes and Intel text with the size of every memory
// operand, a call or jump naming the function it reaches (or the external
// symbol its field refers to), and the loader's fields as notes.
#pragma once
#include <string>

#include "host/target_image.h"

// Names are printed readable (through the library's name conversion) and in UTF-8.
std::string DumpTargetImage(const TargetImage& image);
