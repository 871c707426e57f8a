// The compile driver's own settings: what only the driver and the writers use.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

extern uint8_t PchCreateMode;        // write a precompiled header instead of a target file
extern std::string TargetFileName;
extern std::FILE* TargetFile;
