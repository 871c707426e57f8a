#include "preprocessor/macros.h"

MacroMap MacroTable;
