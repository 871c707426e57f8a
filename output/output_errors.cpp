/*
 * Reports output-stage failures without a source position, and reads temporary files back with
 * lost writes told apart from failed reads.
 */
#include "output/output_errors.h"

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/error_record.h"
#include "core/temp_file_io.h"
#include "output/compile_settings.h"

void ReportOutputError(uint32_t code) {
    ErrorRecord error;
    SetErrorAt(error, code, -1, 0, 0);
    if (code == kTargetFileWrite) error.firstText = TargetFileName;
    ReportDiagnostic(error);
}

bool ReadTempFileBack(std::FILE* file, void* bytes, uint32_t size) {
    // Flushing first exposes buffered bytes that cannot reach the file; a null file goes straight
    // to the read below.
    if (file && !FlushTempFile(file)) {
        ReportOutputError(kTempFileWrite);
        return false;
    }
    TempFileReadResult read = ReadTempFileExactly(file, 0, bytes, size);
    if (read == TempFileReadDone) return true;
    ReportOutputError(read == TempFileWriteFailed ? kTempFileWrite : kTempFileRead);
    return false;
}
