/*
 * A local array of 100000 bytes is written at both ends: prints 3.
 */
#include "runtime.h"
int big() { char buf[100000]; buf[0] = 1; buf[99999] = 2; return buf[0] + buf[99999]; }
int main() { printf("%d", big()); return 0; }
