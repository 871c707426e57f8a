// Writing primitives of the target file; every failure reports 194.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

bool PutTargetBytes(const void* data, size_t size);
bool PutTargetWord(uint32_t word);
// A word byte count, then the bytes.
bool PutTargetName(const std::string& name);
// Seeks the target file from its start; false after reporting 194.
bool SeekTarget(uint32_t position);
