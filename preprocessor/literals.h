// Decoding string and character literal tokens into their bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_record.h"

// The bytes between the quotes of a string literal token (no terminator).
// False with 139, 140 or 141 in the record's code (its number: the character
// after the backslash for 139, the escape's value for 141).
bool DecodeStringLiteral(std::vector<uint8_t>& out, const std::string& text, ErrorRecord& error);
// The byte of a character literal token; false with 139, 140, 141 or 142.
bool DecodeCharLiteral(const std::string& text, uint8_t& out, ErrorRecord& error);
// 1 for a string literal decoding to exactly "C", 0 for any other text, -1 when malformed.
int32_t IsCLinkageString(const std::string& text, ErrorRecord& error);
