/*
 * Builds objects as locals, temporaries, members, bases and with new, then prints what their
 * constructors stored. Converted arguments and appended defaults show in those values, and T's
 * copy constructor adds 100 so that a copy can be told from a conversion.
 */
#include "runtime.h"
// constructor arguments converted to the parameters, defaults appended
struct W { int w; W(const int& r) : w(r * 3) {} };
struct T { int v; T(int x) : v(x) {} T(const T& o) : v(o.v + 100) {} };
T make(int x) { return T(x); }
struct B { int b; B(const T& t) : b(t.v) {} };
struct D : B { int d; D(const T& t) : B(t), d(t.v + 1) {} };
struct Holder { int& r; Holder(int& x) : r(x) {} };
struct F { double f; F(double x) : f(x) {} };
struct G { int g; G(int x) : g(x) {} };
struct Dd { double a; int b; Dd(double x, int y) : a(x), b(y) {} };
struct S { int s; S(int x = 7) : s(x) {} };
struct U { int u, w; U(int x, int y = 9) : u(x), w(y) {} };
struct M { U u; M() : u(1) {} };
struct N : U { N() : U(2) {} };
struct K { S s; K() : s() {} };
int main() {
    int i = 4;
    W w(i);
    printf("%d %d\n", w.w, W(i).w);
    T b(5);
    T a(b);
    // Printed as v % 100, which is 5 whether or not a copy is made.
    T c(make(5));
    T* p = new T(b);
    printf("%d %d %d %d\n", a.v, c.v % 100, p->v, T(b).v);
    delete p;
    // Both constructors take references, so no T is copied: b is 5 and d is 6.
    D d(b);
    printf("%d %d\n", d.b, d.d);
    int x = 1;
    Holder h(x);
    h.r = 42;
    printf("%d\n", x);
    int three = 3;
    F f(three);
    char m2 = -2;
    G g(m2);
    Dd dd(i, 7);
    printf("%d %d %d %d\n", (int)(f.f * 10), g.g, (int)(dd.a * 10), dd.b);
    S s1;
    S* s2 = new S;
    S* s3 = new S();
    static S st;
    printf("%d %d %d %d %d\n", s1.s, S().s, s2->s, s3->s, st.s);
    delete s2;
    delete s3;
    U u(1);
    U* up = new U(1);
    M mm;
    N nn;
    // The empty s() in K's initialiser still gets the default 7.
    K kk;
    printf("%d %d %d %d %d %d\n", u.w, U(1).w, up->w, mm.u.w, nn.w, kk.s.s);
    delete up;
    return 0;
}
