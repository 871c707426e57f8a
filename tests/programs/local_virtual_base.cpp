/*
 * A local object reaches its virtual base's member by name; the exit status is 5.
 */
#include "runtime.h"
struct VBase { int v; };
struct Virt : virtual VBase { int w; };
int main() { Virt v; v.v = 5; v.w = 6; printf("%d %d\n", v.v, v.w); return v.v; }
