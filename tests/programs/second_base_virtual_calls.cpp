#include "runtime.h"
// Virtual functions inherited from a second or third base, called through the
// derived class: the object, this, a pointer and a reference.
struct B1 { int x; virtual int a() { return 1; } };
struct B2 { int y; virtual int vfn() { return 20 + y; } virtual int w() { return 200 + y; } };
struct B3 { int z; virtual int t() { return 300 + z; } };
struct MI : B1, B2, B3 {
  int g() { return vfn(); }
  int h() { return this->t(); }
  int k() { return w(); }
};
struct Over : MI { int w() { return 900; } int t() { return 800; } };
// The same through a virtual base.
struct V : virtual B2 { int q; virtual int own() { return 7; } int fromV() { return vfn() + w(); } };
struct MV : B1, V { int g() { return vfn(); } };
struct Pad { int p[3]; virtual int pad() { return 0; } };
struct Outer : Pad, MV { int w() { return 50 + y; } };
int main() {
  MI m; m.x = 1; m.y = 2; m.z = 3;
  MI* p = &m; MI& r = m;
  printf("%d %d %d\n", m.g(), m.h(), m.k());
  printf("%d %d %d %d %d\n", p->vfn(), p->t(), p->w(), r.vfn(), r.t());
  printf("%d %d %d %d\n", m.vfn(), m.t(), m.w(), m.B2::w());
  Over o; o.y = 4; o.z = 5; MI* po = &o; B2* b2 = &o; B3* b3 = &o;
  printf("%d %d %d %d %d %d %d\n", po->k(), po->h(), po->w(), b2->w(), b3->t(), o.vfn(),
         po->B2::w());
  MV mv; mv.y = 5; MV* pv = &mv; MV& rv = mv;
  printf("%d %d %d %d %d\n", mv.g(), pv->vfn(), rv.w(), pv->own(), mv.fromV());
  Outer out; out.y = 6; MV* pm = &out; V* pq = &out;
  printf("%d %d %d %d\n", pm->g(), pm->w(), pq->fromV(), out.fromV());
  return 0;
}
