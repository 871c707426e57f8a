#include "core/temp_file_io.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// The streams adopted now: the compile's three temporary files.
TempFileBuffer* Adopted[3] = {};

TempFileBuffer* AdoptedBuffer(std::FILE* file) {
    if (!file) return nullptr;
    for (TempFileBuffer* b : Adopted)
        if (b && b->file == file) return b;
    return nullptr;
}

// The stream offset of `offset`; false when a stream cannot address it.
bool StreamOffset(uint64_t offset, long& at) {
    if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
    at = static_cast<long>(offset);
    return true;
}

// Writes through the stream, seeking only when it stands elsewhere: asking
// for the position costs no system call once the stream knows it.
bool StreamWrite(std::FILE* file, uint32_t offset, const void* bytes, size_t count) {
    long at = 0;
    if (!file || !StreamOffset(offset, at)) return false;
    if (std::ftell(file) != at && std::fseek(file, at, SEEK_SET) != 0) return false;
    return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

TempFileReadResult StreamRead(std::FILE* file, uint32_t offset, void* bytes, size_t count,
                              size_t& got) {
    long at = 0;
    if (!file || !StreamOffset(offset, at)) return TempFileNotPositioned;
    // The seek would empty the buffer too, but could not tell that failure
    // from one of its own.
    if (std::fflush(file) != 0) return TempFileWriteFailed;
    if (std::fseek(file, at, SEEK_SET) != 0) return TempFileNotPositioned;
    if (count) got = std::fread(bytes, 1, count, file);
    if (got < count && std::ferror(file)) return TempFileReadFailed;
    // A write may follow a read only after the stream has been positioned.
    long end = 0;
    if (!StreamOffset(uint64_t(offset) + got, end) || std::fseek(file, end, SEEK_SET) != 0)
        return TempFileNotPositioned;
    return TempFileReadDone;
}

// Hands the held bytes to the file; the buffer then starts where they end.
bool HandOver(TempFileBuffer& b) {
    if (b.end == b.start) return true;
    bool written = StreamWrite(b.file, b.start, b.bytes, b.end - b.start);
    b.start = b.end;
    return written;
}

bool FitsTheBuffer(const TempFileBuffer& b, uint64_t end) {
    return end - b.start <= TempFileBufferSize;
}

bool BufferedWrite(TempFileBuffer& b, uint32_t offset, const uint8_t* bytes, size_t count) {
    uint64_t last = uint64_t(offset) + count;
    if (last > b.start && !FitsTheBuffer(b, last) && !HandOver(b)) return false;
    // What lies before the buffer is in the file already.
    if (offset < b.start) {
        size_t before = std::min<size_t>(count, b.start - offset);
        if (!StreamWrite(b.file, offset, bytes, before)) return false;
        offset += static_cast<uint32_t>(before);
        bytes += before;
        count -= before;
        if (count == 0) return true;
    }
    if (!FitsTheBuffer(b, last)) {
        // A gap too long to hold stays a hole in the file, which reads as
        // zeros; a block too long to hold goes to the file at once.
        b.start = b.end = std::max(b.end, offset);
        if (!FitsTheBuffer(b, last)) {
            b.start = b.end = static_cast<uint32_t>(last);
            return StreamWrite(b.file, offset, bytes, count);
        }
    }
    if (offset > b.end) std::memset(b.bytes + (b.end - b.start), 0, offset - b.end);
    std::memcpy(b.bytes + (offset - b.start), bytes, count);
    b.end = std::max(b.end, static_cast<uint32_t>(last));
    return true;
}

}  // namespace

void AdoptTempFile(std::FILE* file, TempFileBuffer& buffer) {
    if (!file || AdoptedBuffer(file)) return;
    TempFileBuffer** slot = std::find(std::begin(Adopted), std::end(Adopted), nullptr);
    if (slot == std::end(Adopted)) return;
    // The buffer does the stream's buffering; the stream's own would only
    // copy the blocks once more, and read ahead on each seek.
    std::setvbuf(file, nullptr, _IONBF, 0);
    // Positioned once, the stream knows its position without asking the system.
    std::fseek(file, 0, SEEK_SET);
    buffer.file = file;
    buffer.start = buffer.end = 0;
    *slot = &buffer;
}

void ReleaseTempFile(std::FILE*& file) {
    if (!file) return;
    for (TempFileBuffer*& b : Adopted) {
        if (b && b->file == file) {
            HandOver(*b);
            b->file = nullptr;
            b = nullptr;
        }
    }
    std::fclose(file);
    file = nullptr;
}

bool WriteTempFileAt(std::FILE* file, uint32_t offset, const void* bytes, size_t count) {
    long at = 0;
    if (!file || !StreamOffset(uint64_t(offset) + count, at)) return false;
    TempFileBuffer* b = AdoptedBuffer(file);
    if (!b) return StreamWrite(file, offset, bytes, count);
    return count == 0 || BufferedWrite(*b, offset, static_cast<const uint8_t*>(bytes), count);
}

bool AppendToTempFile(std::FILE* file, const void* bytes, size_t count) {
    if (!file) return false;
    if (TempFileBuffer* b = AdoptedBuffer(file)) return WriteTempFileAt(file, b->end, bytes, count);
    long start = std::ftell(file);
    if (count == 0 || std::fwrite(bytes, 1, count, file) == count) return true;
    if (start >= 0) std::fseek(file, start, SEEK_SET);
    return false;
}

bool FlushTempFile(std::FILE* file) {
    if (!file) return false;
    TempFileBuffer* b = AdoptedBuffer(file);
    return b ? HandOver(*b) : std::fflush(file) == 0;
}

TempFileReadResult ReadTempFileAt(std::FILE* file, uint32_t offset, void* bytes, size_t count,
                                  size_t& got) {
    got = 0;
    TempFileBuffer* b = AdoptedBuffer(file);
    if (!b) return StreamRead(file, offset, bytes, count, got);
    // From the buffer's start on the file holds nothing: the bytes there are
    // the buffer's, and past its end there are none.
    if (offset >= b->start) {
        if (offset < b->end) got = std::min<size_t>(count, b->end - offset);
        if (got) std::memcpy(bytes, b->bytes + (offset - b->start), got);
        return TempFileReadDone;
    }
    if (!HandOver(*b)) return TempFileWriteFailed;
    return StreamRead(file, offset, bytes, count, got);
}

TempFileReadResult ReadTempFileExactly(std::FILE* file, uint32_t offset, void* bytes,
                                       size_t count) {
    size_t got = 0;
    TempFileReadResult result = ReadTempFileAt(file, offset, bytes, count, got);
    return result == TempFileReadDone && got < count ? TempFileReadFailed : result;
}
