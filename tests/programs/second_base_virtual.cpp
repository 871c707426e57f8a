/*
 * Calling g through the B pointer must still find the whole C: 3 * 10 + 2 = 32.
 */
#include "runtime.h"
struct A { int a; virtual int f() { return 1; } };
struct B { int b; virtual int g() { return b; } };
struct C : A, B { int g() { return b * 10 + a; } };
int main() { C c; c.a = 2; c.b = 3; B* pb = &c; printf("%d %d\n", pb->g(), c.f()); return 0; }
