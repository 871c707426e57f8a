// Temporary directive processor until directives are built: a line holding
// only '#' is accepted as the empty directive; every named directive is
// refused as an unknown directive (239), which ends the input.
#include "preprocessor/directives.h"
#include "preprocessor/lexer.h"
#include "preprocessor/preprocessor_state.h"

bool ProcessDirective(PreprocessorState& state) {
    const SourceFile& file = state.includeStack.back();
    int32_t line = file.line;
    int32_t r = SkipBlanksAndComments(state);
    if (r == LexedError) return false;
    if (r == 1 || file.line != line) return true;

    Token name;
    state.expandMacros = 0;
    r = LexToken(state, name);
    state.expandMacros = 1;
    if (r == LexedError) return false;
    if (r != LexedToken) {
        name.file = file.fileIndex;
        name.line = file.line;
        name.column = file.column;
    }
    SetErrorAt(state.error, 239, name.file, static_cast<uint32_t>(name.line),
               static_cast<uint32_t>(name.column));
    state.error.firstText = name.text;
    return false;
}
