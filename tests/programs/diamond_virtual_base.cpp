/*
 * Both holds a single VBase, so adding 1 through Other turns d.v from 9 into 10; the output is 10
 * 10 3.
 */
#include "runtime.h"
struct VBase { int v; };
struct Virt : virtual VBase { int w; };
struct Other : virtual VBase { int o; };
struct Both : Virt, Other { int b; };
int Read(VBase* p) { return p->v; }
int main() { int before = 1; Both d; d.v = 9; Other* po = &d; po->v += before;
Virt local; local.v = 3; printf("%d %d %d\n", d.v, Read(&d), Read(&local)); return 0; }
