/*
 * Each break or continue acts on its nearest loop: s is 3 + 10 + 21 = 34 and k stops at 12.
 */
#include "runtime.h"
int main() { int s = 0;
  for (int i = 0; i < 10; i++) { if (i == 7) break; if (i % 2) continue;
    int j = 0; while (1) { j++; if (j > i) break; s += j; } }
  int k = 0; do { k += 3; } while (k < 10);
  printf("%d %d", s, k); return 0; }
