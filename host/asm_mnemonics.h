// The instruction names of the host's assembler-line parser: the names the
// library's instruction table holds, and nothing else.
#pragma once
#include <cstddef>

// Every name is shorter than this (it fits the record's mnemonic field).
constexpr size_t AsmMnemonicMaxLength = 32;

// The upper-case name that `length` bytes of text spell in any case, null
// when the text is no instruction name.
const char* FindAsmMnemonic(const char* text, size_t length);
size_t AsmMnemonicCount();
// The index-th name in the library's order (0 is instruction number 1).
const char* AsmMnemonicAt(size_t index);
