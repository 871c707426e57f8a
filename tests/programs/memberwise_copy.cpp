/*
 * The implicit copy constructor calls P's, giving 105; the implicit assignment copies x unchanged,
 * giving 5.
 */
#include "runtime.h"
struct P { int x; P(int v) { x = v; } P(const P& o) { x = o.x + 100; putchar('c'); } };
struct Q { int y; P p; Q(int v) : p(v) { y = v; } };
int main() { Q q1(5); Q q2(q1); Q q3(7); q3 = q1;
  printf(" %d %d %d %d", q2.y, q2.p.x, q3.y, q3.p.x); return 0; }
