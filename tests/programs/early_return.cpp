/*
 * Returning from inside the loop destroys b, then a: f(1) prints yyx before 10.
 */
#include "runtime.h"
struct T { char c; T(char x) { c = x; } ~T() { putchar(c); } };
int f(int k) { T a('x'); for (int i = 0; i < 5; i++) { T b('y');
  if (i == k) return i * 10; } return -1; }
int main() { int r = f(1); printf(" %d", r); return 0; }
