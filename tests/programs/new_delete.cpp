/*
 * v is read before delete, so the status is 5 after ~5 is printed.
 */
#include "runtime.h"
struct P { int x; P(int v) { x = v; } ~P() { printf("~%d\n", x); } };
int main() { P* p = new P(5); int v = p->x; delete p; return v; }
