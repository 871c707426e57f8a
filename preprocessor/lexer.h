// Reading GBK source characters from the open file and cutting them into tokens.
#pragma once
#include <cstdint>
#include <string>

#include "core/token.h"
#include "preprocessor/source_buffer.h"

struct PreprocessorState;

// Source character values besides single bytes (0..255) and GBK pairs (> 255:
// lead byte + 256 * trail byte).
constexpr int32_t SourceNewline = 10;    // CR, LF and CR LF alike
constexpr int32_t SourceEndOfFile = -3;
constexpr int32_t SourceReadError = -1;

// Results of LexToken.
constexpr int32_t LexedToken = 0;
constexpr int32_t LexedDirective = 1;     // '#' at the start of a line; the token text is empty
constexpr int32_t LexedContinuation = 2;  // a backslash line continuation was consumed
constexpr int32_t LexedMacroName = 3;     // the state's pendingMacro holds the entry
constexpr int32_t LexedError = -2;        // error stored in the state's error record
constexpr int32_t LexedEndOfFile = -3;    // end of the current file

// ReadSourceChar after it read `b`: the end of the file or a read error, a CR
// or a GBK lead byte.
int32_t ReadSourceCharAfter(SourceBuffer& input, int b);
// Reads one source character from the file (inline for the common single byte).
inline int32_t ReadSourceChar(SourceBuffer& input) {
    int b = input.ReadByte();
    if (b >= 0 && b != '\r' && (b < 0x81 || b == 0xFF)) return b;
    return ReadSourceCharAfter(input, b);
}
// Byte width of a source character in the file and in columns.
inline int32_t SourceCharWidth(int32_t c) { return c > 255 ? 2 : 1; }
// Gives back a character just read by moving the reading position back by its
// width (2 for a GBK pair, else 1; a CR LF newline re-reads as the LF). End of
// file and read errors give back nothing.
inline void UnreadSourceChar(SourceBuffer& input, int32_t c) {
    if (c >= 0) input.StepBack(SourceCharWidth(c));
}
// True for a byte that may start a macro or parameter name: 0x80 or more,
// a letter, '_' or '$'.
bool IsIdentStartByte(const char* p);

// Skips blanks, newlines and comments of the current file. 0: the next
// character is significant (not consumed); 1: end of file; -2: error stored.
int32_t SkipBlanksAndComments(PreprocessorState& state);
// Skips what SkipBlanksAndComments skips. 0: nothing more on the current line;
// 1: more follows on it; 2: the next significant character is two or more
// lines down; -2: error stored.
int32_t CheckLineEnd(PreprocessorState& state);
// Lexes the next token of the current file into `out`; returns a Lexed* value.
// A LexedToken comes classified (its kind set from its final text, a
// predefined name's value included); other results leave the kind TokenUnset.
int32_t LexToken(PreprocessorState& state, Token& out);

// Error 236 for the current file (no location); returns LexedError.
int32_t StoreReadFailure(PreprocessorState& state);
// Stores `code` at the current reading position of the current file; returns LexedError.
int32_t StoreErrorAtCurrent(PreprocessorState& state, uint32_t code);
// Error 233 for the byte `c` at the current position; returns LexedError.
int32_t StoreIllegalCharacter(PreprocessorState& state, int32_t c);
// A byte that is never allowed outside comments and literals: a control
// character (tab included), DEL, or a high byte that does not start a GBK pair.
bool IsIllegalSourceByte(int32_t c);
// True for the five names the lexer replaces by their values.
bool IsPredefinedMacroName(const std::string& name);
// Which of the five names `name` is: a length and third-byte switch, one compare.
enum PredefinedName : uint8_t {
    PredefinedNone, PredefinedFile, PredefinedLine, PredefinedDate, PredefinedTime,
    PredefinedCplusplus
};
PredefinedName PredefinedNameOf(const std::string& name);
