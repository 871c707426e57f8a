/*
 * Holds the one global preprocessor state and lends out its file names by reference.
 */
#include "preprocessor/preprocessor_state.h"

#include "core/stage_seam.h"

PreprocessorState Preprocessor;

const std::vector<std::string>& SourceFileNames() { return Preprocessor.fileNames; }
