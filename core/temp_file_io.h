// Writes and reads of the compile's temporary files through their streams.
// A stream's buffer collects what is written at the stream's position and
// hands it to the file in one system call when it is full; but every seek,
// even to the place where the stream already stands, first empties the
// buffer into the file. So a write here seeks only when the stream stands
// elsewhere: a run of writes, each where the one before ended, reaches the
// file in blocks of the buffer's size. A write elsewhere (a patch, or a gap
// left for data without initial bytes) empties the buffer and seeks. Reads
// see everything written before them, buffered or not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// A large buffer for a stream that is mostly appended to; it must outlive
// the stream. (A seek reads back up to a buffer's worth of the file, so a
// stream written at scattered places is better off with its own small one.)
constexpr size_t TempFileBufferSize = 64 * 1024;
struct TempFileBuffer {
    char bytes[TempFileBufferSize];
};

// Readies a stream just opened, before its first read or write: gives it
// `buffer` unless that is null (a stream that refuses it keeps its own) and
// positions it at its start, so that the stream knows its position without
// asking the system.
void PrepareTempFile(std::FILE* file, TempFileBuffer* buffer);

// Writes `count` bytes at `offset`, which may lie beyond the end of the file
// (the gap reads as zeros). False when the stream is null, cannot be
// positioned there, or takes fewer bytes; bytes the stream buffered earlier
// that fail to reach the file make a later write, seek or read fail.
bool WriteTempFileAt(std::FILE* file, uint32_t offset, const void* bytes, size_t count);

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
