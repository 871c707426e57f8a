/*
 * exit ends the program with status 3, so only the first puts runs.
 */
#include "runtime.h"
int main() { puts("before"); exit(3); puts("after"); return 0; }
