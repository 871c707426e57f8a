// A readable listing of a checked target image: its sections, global symbols,
// relocations, external symbols and references, and its code disassembled
// with symbol names at their addresses and as call and jump targets.
#pragma once
#include <string>

#include "host/target_image.h"

// Names are printed readable (through the library's name conversion) and in UTF-8.
std::string DumpTargetImage(const TargetImage& image);
