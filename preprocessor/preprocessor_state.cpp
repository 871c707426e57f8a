#include "preprocessor/preprocessor_state.h"

PreprocessorState Preprocessor;
