/*
 * Bases and members initialise in declaration order, whatever the initialiser list's order: prints
 * B1C2E, then 15.
 */
#include "runtime.h"
struct B { int b; B(int x) : b(x) { printf("B%d", b); } virtual int f() { return b; } };
struct C { int c; C(int x) : c(x) { printf("C%d", c); } };
struct E : B, C { int e; E() : C(2), e(3), B(1) { printf("E"); }
  int f() { return 10 * b + c + e; } };
int main() { E e; B* pb = &e; printf(" %d", pb->f()); return 0; }
