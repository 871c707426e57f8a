/*
 * Holds the one debugger state, which starts with empty tables.
 */
#include "core/debugger_tables.h"

DebuggerState Debugger;
