// A source file read through a fixed-size buffer of its own: bytes come out
// of the buffer, look-ahead goes back by stepping back inside it, and the
// reading position is the file offset of the next byte, just as the file's
// own position would be. Memory stays the same whatever the file's size.
#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>

class SourceBuffer {
public:
    // Bytes held at once.
    static constexpr size_t Capacity = 16384;
    // Bytes of the previous filling kept in front of the next one, so that
    // giving back a few bytes read just before a refill needs no file seek.
    static constexpr size_t KeptBehind = 16;

    SourceBuffer() = default;
    SourceBuffer(SourceBuffer&& other) noexcept;
    SourceBuffer& operator=(SourceBuffer&& other) noexcept;
    ~SourceBuffer();

    // Opens `path` for reading in binary mode; false when it cannot be opened.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The next byte (0..255), or EOF at the end of the file or on a read error.
    int ReadByte() { return next_ < size_ ? bytes_[next_++] : Refill(); }
    // True once reading the file has failed.
    bool HasReadError() const { return file_ && std::ferror(file_); }

    // File offset of the next byte.
    long Tell() const { return base_ + static_cast<long>(next_); }
    // Makes `offset` the next byte read: inside the held bytes without
    // touching the file, elsewhere by seeking the file and refilling.
    void Seek(long offset);
    // Gives back the last `count` bytes read.
    void StepBack(long count) {
        if (count >= 0 && static_cast<size_t>(count) <= next_) next_ -= static_cast<size_t>(count);
        else Seek(Tell() - count);
    }

private:
    // Refills the buffer after its last byte and returns the next byte, or EOF.
    int Refill();

    std::FILE* file_ = nullptr;
    std::unique_ptr<unsigned char[]> bytes_;
    long base_ = 0;    // file offset of bytes_[0]
    size_t size_ = 0;  // bytes held
    size_t next_ = 0;  // index of the next byte
};
