#include "core/temp_file_io.h"

#include <limits>

namespace {

// The stream offset of `offset`; false when a stream cannot address it.
bool StreamOffset(uint32_t offset, long& at) {
    if (offset > static_cast<unsigned long>(std::numeric_limits<long>::max())) return false;
    at = static_cast<long>(offset);
    return true;
}

}  // namespace

void PrepareTempFile(std::FILE* file, TempFileBuffer* buffer) {
    if (!file) return;
    if (buffer) std::setvbuf(file, buffer->bytes, _IOFBF, sizeof buffer->bytes);
    std::fseek(file, 0, SEEK_SET);
}

bool WriteTempFileAt(std::FILE* file, uint32_t offset, const void* bytes, size_t count) {
    long at = 0;
    if (!file || !StreamOffset(offset, at)) return false;
    // Asking for the position costs no system call once the stream knows it.
    if (std::ftell(file) != at && std::fseek(file, at, SEEK_SET) != 0) return false;
    return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

TempFileReadResult ReadTempFileAt(std::FILE* file, uint32_t offset, void* bytes, size_t count,
                                  size_t& got) {
    got = 0;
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
    if (!StreamOffset(offset + static_cast<uint32_t>(got), end) ||
        std::fseek(file, end, SEEK_SET) != 0)
        return TempFileNotPositioned;
    return TempFileReadDone;
}

TempFileReadResult ReadTempFileExactly(std::FILE* file, uint32_t offset, void* bytes,
                                       size_t count) {
    size_t got = 0;
    TempFileReadResult result = ReadTempFileAt(file, offset, bytes, count, got);
    return result == TempFileReadDone && got < count ? TempFileReadFailed : result;
}
