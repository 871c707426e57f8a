/*
 * Case 1 falls through into case 2, so sw(1) is 1 + 2 = 3; 0 takes the default.
 */
#include "runtime.h"
int sw(int k) { int r = 0; switch (k) { case 1: r += 1; case 2: r += 2; break;
  case 100: r = 100; break; case -5: r = -5; break; default: r = 9; } return r; }
int main() { printf("%d %d %d %d %d", sw(1), sw(2), sw(100), sw(-5), sw(0)); return 0; }
