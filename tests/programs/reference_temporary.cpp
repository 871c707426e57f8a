/*
 * The temporary lives until printf has returned: prints t7~|.
 */
#include "runtime.h"
struct T { int v; T(int x) { v = x; putchar('t'); } ~T() { putchar('~'); } };
int use(const T& t) { return t.v; }
int main() { printf("%d", use(T(7))); putchar('|'); return 0; }
