/*
 * Globals are built in definition order and destroyed in reverse: prints AB|ba.
 */
#include "runtime.h"
struct Noisy { char c; Noisy(char x) { c = x; putchar(c); } ~Noisy() { putchar(c + 32); } };
Noisy a('A'); Noisy b('B');
int main() { putchar('|'); return 0; }
