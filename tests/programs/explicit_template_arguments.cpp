#include "runtime.h"
// Calls with explicit template arguments, each instance named again after
// others of the same template were made.
template <class T> int f() { return sizeof(T); }
template <class T> T twice(T x) { return x + x; }
template <class T, int N> int scaled(int u) { return sizeof(T) * N + u; }
int twice(int x) { return 1000 + x; }
int main() {
  int a = f<long>() + f<char>() + f<long>();
  int b = f<char>() + f<short>() + f<char>() + f<short>() + f<double>();
  double c = twice<double>(1.25) + twice<int>(2) + twice<double>(1) + twice<int>('a');
  int d = scaled<char, 3>(1) + scaled<double, 2>(2) + scaled<char, 3>(4) + scaled<char, 4>(0);
  printf("%d %d %d %d %d\n", a, b, (int)(c * 100), d, (int)(twice(5) + twice(1.5)));
  return 0;
}
