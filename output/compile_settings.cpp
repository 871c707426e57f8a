/*
 * Defines the driver's shared settings and points the precompiled-header reader at
 * ReadPrecompiledHeader.
 */
#include "output/compile_settings.h"

#include "core/compile_state.h"
#include "output/output_services.h"

uint8_t PchCreateMode = 0;
std::string TargetFileName;
std::FILE* TargetFile = nullptr;

PrecompiledHeaderReaderFn PrecompiledHeaderReader = ReadPrecompiledHeader;
