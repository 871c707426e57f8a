/*
 * Recursive calls serve as operands and as arguments of further recursive calls: prints 3628800
 * 610 9.
 */
#include "runtime.h"
int fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }
int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
int ack(int m, int n) { if (m == 0) return n + 1; if (n == 0) return ack(m - 1, 1);
  return ack(m - 1, ack(m, n - 1)); }
int main() { printf("%d %d %d", fact(10), fib(15), ack(2, 3)); return 0; }
