/*
 * Prints 42-ok and a newline, then ends with status 7.
 */
#include "runtime.h"
int main() { printf("%d-%s\n", 42, "ok"); return 7; }
