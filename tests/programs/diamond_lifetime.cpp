/*
 * Traces construction and destruction order around a shared virtual base, printing
 * VLRMMMD|dxxxrlv: V is built once, first, and destroyed last.
 */
#include "runtime.h"
struct V { V() { putchar('V'); } ~V() { putchar('v'); } };
struct L : virtual V { L() { putchar('L'); } ~L() { putchar('l'); } };
struct R : virtual V { R() { putchar('R'); } ~R() { putchar('r'); } };
struct M { char c; M() { putchar('M'); } ~M() { putchar('x'); } };
struct D : L, R { M m; M arr[2]; D() { putchar('D'); } ~D() { putchar('d'); } };
int main() { { D d; putchar('|'); } return 0; }
