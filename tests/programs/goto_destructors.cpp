/*
 * Each jump out of the block destroys t first: prints abc|.
 */
#include "runtime.h"
struct T { char c; T(char x) { c = x; } ~T() { putchar(c); } };
int main() { int n = 0;
again: { T t('a' + n); n++; if (n < 3) goto again; if (n == 3) goto out; putchar('!'); }
out: putchar('|'); return 0; }
