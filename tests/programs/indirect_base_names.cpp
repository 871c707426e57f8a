/*
 * Members of direct, indirect and virtual bases are named without qualification. D holds one V, so
 * sum gives 1000 + 200 + 30 + 4 + 2 = 1236.
 */
#include "runtime.h"
struct X { int x; };
struct Y : X { int y; };
struct Z : Y { int f() { return x * 100 + y; } int g(); };
int Z::g() { return x; }
struct V { int v; int twice() { return 2 * v; } };
struct L : virtual V { int l; };
struct R : virtual V { int r; };
struct D : L, R { int d; int sum(); };
int D::sum() { return v * 1000 + l * 100 + r * 10 + d + twice(); }
int main() { Z z; z.x = 3; z.y = 4; D d; d.v = 1; d.l = 2; d.r = 3; d.d = 4;
  printf("%d %d %d", z.f(), z.g(), d.sum()); return 0; }
