#include "runtime.h"
// Classes local to function templates: their member functions are compiled for
// each instance, with the instance's arguments.
template <int I> int f() {
  struct S { int g() { printf("g %d\n", I); return I; } };
  S s;
  return s.g();
}
template <class T, int N> T fill(T start) {
  struct Acc {
    T sum;
    Acc(T s) : sum(s) {}
    void add(T v) { for (int i = 0; i < N; ++i) sum = sum + v; }
    virtual T get() { return sum + (T)sizeof(T); }
  };
  Acc a(start);
  a.add(start);
  Acc* p = &a;
  return p->get();
}
int main() {
  int r = f<7>();
  r += f<3>();
  r += f<7>();
  printf("%d\n", r);
  printf("%d %d\n", fill<int, 3>(2), (int)(fill<double, 2>(0.5) * 10));
  printf("%d\n", (int)fill<char, 4>(1));
  return 0;
}
