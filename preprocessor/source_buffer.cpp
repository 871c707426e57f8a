// The source file buffer. The file itself is read unbuffered: this buffer
// takes the place of the stream's own.
#include "preprocessor/source_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

SourceBuffer::SourceBuffer(SourceBuffer&& other) noexcept { *this = std::move(other); }

SourceBuffer& SourceBuffer::operator=(SourceBuffer&& other) noexcept {
    if (this == &other) return *this;
    Close();
    file_ = other.file_;
    bytes_ = std::move(other.bytes_);
    base_ = other.base_;
    size_ = other.size_;
    next_ = other.next_;
    // The source must give up the handle, or both destructors would close the same file.
    other.file_ = nullptr;
    other.base_ = 0;
    other.size_ = other.next_ = 0;
    return *this;
}

SourceBuffer::~SourceBuffer() { Close(); }

bool SourceBuffer::Open(const char* path) {
    Close();
    file_ = path ? std::fopen(path, "rb") : nullptr;
    if (!file_) return false;
    // Must come before the first read on the stream.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    bytes_.reset(new unsigned char[Capacity]);
    return true;
}

void SourceBuffer::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    bytes_.reset();
    base_ = 0;
    size_ = next_ = 0;
}

void SourceBuffer::Seek(long offset) {
    // An offset inside the buffer, its end included, only moves next_; the file position stays at
    // base_ + size_, where the next refill continues.
    if (offset >= base_ && offset <= base_ + static_cast<long>(size_)) {
        next_ = static_cast<size_t>(offset - base_);
        return;
    }
    if (file_) std::fseek(file_, offset, SEEK_SET);
    base_ = offset;
    size_ = next_ = 0;
}

int SourceBuffer::Refill() {
    if (!file_) return EOF;
    // The last bytes stay in front of the new ones so that reading can step back across a refill.
    // With size_ 1000 and 10 bytes kept, base_ grows by 990 and next_ becomes 10.
    size_t keep = std::min(size_, KeptBehind);
    std::memmove(bytes_.get(), bytes_.get() + size_ - keep, keep);
    base_ += static_cast<long>(size_ - keep);
    size_t got = std::fread(bytes_.get() + keep, 1, Capacity - keep, file_);
    size_ = keep + got;
    next_ = keep;
    // A read error also yields EOF; the kept bytes stay in place before next_.
    return got == 0 ? EOF : bytes_[next_++];
}
