/*
 * Overriders are reached through first, second and virtual base pointers, and objects inside
 * arrays and members stay callable after a copy: prints 10 20 1 1 20 41.
 */
#include "runtime.h"
struct A { int a; A() { a = 1; } virtual int f() { return a; } };
struct B { int b; B() { b = 2; } virtual int g() { return b; } };
struct C : A, B { int f() { return 10; } int g() { return 20; } };
struct H { A arr[3]; C c; };
struct W : virtual A { int w; W() { w = 4; } int f() { return 40 + a; } };
int main() { C c; A* pa = &c; B* pb = &c; printf("%d %d ", pa->f(), pb->g());
  H h; H h2(h); printf("%d %d %d ", h.arr[2].f(), h2.arr[1].f(), h2.c.g());
  W w; A* pw = &w; printf("%d", pw->f()); return 0; }
