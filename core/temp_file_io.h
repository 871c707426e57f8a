// Writes and reads of the compile's temporary files.
//
// A stream the compile driver opens is adopted with a TempFileBuffer and is
// from then on written and read only here, until it is released. The buffer
// holds the file's tail: the bytes from its start offset on, which the file
// does not hold yet (the file holds nothing from there on). A write from
// that offset on goes into the buffer, a gap before it filled with the zeros
// the file would read there; a write before it goes to the file at once;
// a write that does not fit hands the buffer to the file in one block. A
// read from the buffer's start on is answered from the buffer; any other
// read, and FlushTempFile, hands the buffer to the file first. A failure to
// write the file shows where the buffer is handed over.
//
// Any other stream (one opened elsewhere, which its owner may also touch
// directly) is written through its own stream buffer. Every seek empties
// that buffer into the file, so a write seeks only when the stream stands
// elsewhere, and a run of writes reaches the file in blocks of that buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t TempFileBufferSize = 64 * 1024;

// The tail of an adopted stream's file: bytes[0 .. end - start) are the
// file's bytes from offset `start`.
struct TempFileBuffer {
    std::FILE* file = nullptr;
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t bytes[TempFileBufferSize];
};

// Adopts a stream just opened and still empty, before its first read or
// write, with `buffer`, which must outlive it. At most three streams are
// adopted at a time; a further one is left as any other stream.
void AdoptTempFile(std::FILE* file, TempFileBuffer& buffer);

// Hands an adopted stream's buffer to its file, lets the stream go and
// closes it; any other stream is only closed. `file` becomes null.
void ReleaseTempFile(std::FILE*& file);

// Writes `count` bytes at `offset`, which may lie beyond the end of the file
// (the gap reads as zeros). False when the stream is null, cannot be
// positioned there, or does not take the bytes, also those of a buffer it
// had to hand over first.
bool WriteTempFileAt(std::FILE* file, uint32_t offset, const void* bytes, size_t count);

// Writes `count` bytes at the end of an adopted stream's file, or at the
// position of any other stream, which goes back there on failure.
bool AppendToTempFile(std::FILE* file, const void* bytes, size_t count);

// Hands everything written so far to the file: for the stages that read a
// whole temporary file back. False when bytes cannot be written.
bool FlushTempFile(std::FILE* file);

enum TempFileReadResult {
    TempFileReadDone,       // read what the file holds there, maybe less than asked
    TempFileWriteFailed,    // bytes written before could not be handed to the file
    TempFileNotPositioned,  // the stream is null or cannot be positioned there
    TempFileReadFailed,     // the stream reported an error while reading
};

// Reads up to `count` bytes at `offset` into `bytes`; `got` is the number
// read, fewer than `count` only at the end of the file or on an error. The
// stream is left positioned so that a write may follow.
TempFileReadResult ReadTempFileAt(std::FILE* file, uint32_t offset, void* bytes, size_t count,
                                  size_t& got);

// Reads exactly `count` bytes at `offset`: a file that ends before them is a
// read failure.
TempFileReadResult ReadTempFileExactly(std::FILE* file, uint32_t offset, void* bytes,
                                       size_t count);
