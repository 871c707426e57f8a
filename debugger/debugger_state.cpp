#include "debugger/debugger_services.h"

uint8_t DebuggerExpressionMode = 0;
