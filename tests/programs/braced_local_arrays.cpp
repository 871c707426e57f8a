/*
 * Prints elements of partly initialised local arrays: those without an initialiser are zero, so
 * v[4], m[1][2] and ps[1].y print 0.
 */
#include "runtime.h"
struct P { int x, y; };
int main() { int v[5] = {1, 2}; int m[2][3] = {{1, 2, 3}, {4, 5}};
  P ps[2] = {{7, 8}, {9}}; const char* w[] = {"a", "bc", "def"};
  double d[2] = {1.5, 2.25};
  printf("%d %d %d|%d %d %d|%d %d %d|%s %s|%g %d", v[0], v[1], v[4], m[0][2], m[1][1],
         m[1][2], ps[0].y, ps[1].x, ps[1].y, w[0], w[2], d[1], int(sizeof(w) / sizeof(w[0])));
  return 0; }
