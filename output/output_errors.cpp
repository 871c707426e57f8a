#include "output/output_errors.h"

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/error_record.h"
#include "output/compile_settings.h"

void ReportOutputError(uint32_t code) {
    ErrorRecord error;
    SetErrorAt(error, code, -1, 0, 0);
    if (code == kTargetFileWrite) error.firstText = TargetFileName;
    ReportDiagnostic(error);
}
