// Temporary body until macro expansion is built: nothing defines a macro yet
// (every named directive is refused), so an expansion is never reached; if it
// is, it fails plainly with the "no argument list" error naming the macro.
#include "preprocessor/macros.h"
#include "preprocessor/preprocessor_state.h"

bool ExpandMacro(PreprocessorState& state, std::vector<Token>& result, int32_t) {
    result.clear();
    const SourceFile& file = state.includeStack.back();
    SetErrorAt(state.error, 252, file.fileIndex, static_cast<uint32_t>(file.line),
               static_cast<uint32_t>(file.column));
    if (state.pendingMacro) state.error.firstText = state.pendingMacro->first;
    return false;
}
