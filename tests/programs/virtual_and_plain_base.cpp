/*
 * Classes derived from base3 and base1 hold two base objects: the virtual one and base3's own. b
 * records how each was built: a running number, a given value, or the source's value plus 100.
 */
#include "runtime.h"
// A class that is a virtual base through one base and a plain base through
// another: each sub-object is built, copied, assigned and destroyed on its own.
int order = 0;
struct base {
  int b;
  base() { b = ++order; printf("base %d\n", b); }
  base(int v) { b = v; printf("base(int) %d\n", b); }
  base(const base& o) { b = o.b + 100; printf("base copy %d\n", b); }
  ~base() { printf("~base %d\n", b); }
  virtual int get() { return b; }
};
struct base1 : virtual base { int x; base1() { x = 10; } };
struct base3 : base { int y; base3() : base(50) { y = 20; } };
struct derived : base3, base1 { int z; derived() { z = 30; } };
// base names the virtual base here; base3 initialises its own with 50, so the values are 77 and
// 50.
struct derived2 : base3, base1 { derived2() : base(77) {} };
struct plain : base3, base1 {};
struct base2 : virtual base { int w; };
struct wide : base1, base3, base2 { int own; };
// Converting a derived object straight to base would be ambiguous; going through base1 or base3
// picks one object.
int readVirtual(base1& one) { base& v = one; return v.b; }
int readPlain(base3& three) { base& v = three; return v.b; }
int main() {
  {
    derived d;
    printf("%d %d %d %d %d\n", readVirtual(d), readPlain(d), d.x, d.y, d.z);
    derived2 e;
    printf("%d %d\n", readVirtual(e), readPlain(e));
    plain p;
    printf("%d %d\n", readVirtual(p), readPlain(p));
    // Both objects are copied: 2 + 100 = 102 and 50 + 100 = 150.
    plain q(p);
    printf("%d %d\n", readVirtual(q), readPlain(q));
    base1* p1 = &q;
    printf("%d\n", ((base&)*p1).get());
    q.x = 4;
    // Assignment copies b without adding 100, so p gets 102, 150 and x 4.
    p = q;
    printf("%d %d %d\n", readVirtual(p), readPlain(p), p.x);
    wide w;
    base2& two = w;
    base& shared = two;
    printf("%d %d %d\n", readVirtual(w), readPlain(w), shared.b);
    derived* pd = &d;
    d.base3::b = 60;
    pd->base1::b = 61;
    printf("%d %d %d %d\n", d.base3::b, pd->base3::b, d.base1::b, readVirtual(d));
  }
  derived* h = new derived;
  // The virtual base goes last: ~base 50, then ~base 4.
  delete h;
  return 0;
}
