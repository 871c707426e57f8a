#include "runtime.h"
// member selection qualified by the class name: the named class's member,
// from the object's class itself, a direct base, an indirect or a virtual one;
// a virtual function named so is called directly
struct A { int m; A() : m(1) {} int f() { return 10; } virtual int h() { return 100; } };
struct B : A { int f() { return 20; } int g() { return 30; } int h() { return 200; } };
struct C : B { int m; C() : m(3) {} int f() { return 40; } int h() { return 400; }
    int all() { return this->A::h() + this->B::h() + C::h() + A::m; } };
struct V { int w; V() : w(7) {} virtual int h() { return 1000; } };
struct X : virtual V { int h() { return 2000; } };
struct Y : X { int s; Y() : s(9) {} static int k() { return 5; } };
int main() {
    B b; C c; C* pc = &c; A* pa = &c; C& rc = c;
    printf("%d\n", b.A::f());
    printf("%d %d %d %d\n", c.A::m, c.B::m, c.C::m, pc->B::m);
    printf("%d %d %d %d\n", c.A::f(), c.C::f(), c.B::g(), pc->A::f());
    printf("%d %d %d %d\n", pc->B::h(), pa->A::h(), pa->h(), rc.A::h());
    printf("%d %d\n", c.all(), (*pc).C::h());
    c.A::m = 5;
    pc->B::m += 1;
    printf("%d %d\n", c.A::m, c.m);
    Y y; Y* py = &y; V* pv = &y;
    printf("%d %d %d %d\n", y.V::w, py->X::w, py->V::h(), pv->h());
    printf("%d %d\n", y.Y::k(), py->Y::s);
    return 0;
}
