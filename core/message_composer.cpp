// Temporary composer: one line without text at the record's position, until
// the message catalogue is built.
#include "core/diagnostics.h"

int ComposeDiagnostic(const ErrorRecord& error, std::vector<std::string>& lines,
                      int32_t files[5], int32_t lineNumbers[5], int32_t columns[5]) {
    lines.assign(1, std::string());
    files[0] = error.file;
    lineNumbers[0] = error.file == -1 ? -1 : static_cast<int32_t>(error.line);
    columns[0] = error.file == -1 ? -1 : static_cast<int32_t>(error.column);
    return 1;
}
