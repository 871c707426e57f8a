/*
 * Integer call results become floating operands on both sides of an operator: prints 3.75 1.5 1.25
 * 0.
 */
#include "runtime.h"
int five() { return 5; }
unsigned two() { return 2; }
int main() { double d = five() / 2.0 + five() * 0.25;
  double e = two() / 4.0 + two() * 0.5;
  float f = five() * 0.5f - five() * 0.25f;
  printf("%g %g %g %d", d, e, f, five() / 2.0 < five() * 0.25); return 0; }
