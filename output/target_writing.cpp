/*
 * Words and names both go out through PutTargetBytes, and a failed write or seek is reported once,
 * where it happens, then passed up as false.
 */
#include "output/target_writing.h"

#include <cstdio>

#include "core/diagnostic_codes.h"
#include "output/compile_settings.h"
#include "output/output_errors.h"

namespace {

bool Failed() {
    ReportOutputError(kTargetFileWrite);
    return false;
}

}  // namespace

bool PutTargetBytes(const void* data, size_t size) {
    // fwrite returns 0 for a zero size, which the test below would take as a failure.
    if (size == 0) return true;
    if (!TargetFile || std::fwrite(data, size, 1, TargetFile) != 1) return Failed();
    return true;
}

bool PutTargetWord(uint32_t word) {
    uint8_t bytes[4];
    // Low byte first on any host: 0x0158524B goes out as 4B 52 58 01.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    return PutTargetBytes(bytes, 4);
}

// An empty name is just a zero word.
bool PutTargetName(const std::string& name) {
    return PutTargetWord(static_cast<uint32_t>(name.size())) &&
           PutTargetBytes(name.data(), name.size());
}

bool SeekTarget(uint32_t position) {
    if (!TargetFile || std::fseek(TargetFile, static_cast<long>(position), SEEK_SET) != 0)
        return Failed();
    return true;
}
