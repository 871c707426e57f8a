#include "output/compile_settings.h"

uint8_t PchCreateMode = 0;
std::string TargetFileName;
std::FILE* TargetFile = nullptr;
