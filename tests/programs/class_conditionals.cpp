/*
 * Selects between class objects with ?: and prints a member of the result, for lvalues,
 * references, temporaries and a class with a virtual base. T makes a copy visible by adding 10 to
 * v, and counts its living objects in live.
 */
#include "runtime.h"
// conditionals whose operands are class objects
int live = 0;
struct P { int x, y; };
struct T {
    int v;
    T() : v(0) { ++live; }
    T(int x) : v(x) { ++live; }
    T(const T& o) : v(o.v + 10) { ++live; }
    ~T() { --live; }
};
struct Q { int q; Q(int x) : q(x) {} };
struct V { int w; V() : w(5) {} };
struct W : virtual V { int k; W(int x) : k(x) {} };
T make(int x) { return T(x); }
int pick(const T& t) { return t.v; }
const T& ref(const T& t) { return t; }
int main() {
    P p1 = {1, 2}, p2 = {3, 4};
    int c = 1, d = 0;
    printf("%d %d\n", (c ? p1 : p2).y, (d ? p1 : p2).x);
    P pp = d ? p1 : p2;
    pp = c ? p1 : p2;
    printf("%d %d\n", pp.x, pp.y);
    T a(1), b(2);
    printf("%d %d\n", (c ? a : b).v, (d ? a : b).v);
    T t = c ? a : b;
    printf("%d\n", t.v);
    // The implicit assignment adds nothing, so v becomes 2, not 12.
    t = d ? a : b;
    printf("%d\n", t.v);
    const T& ra = a;
    const T& rb = b;
    printf("%d %d\n", (c ? ra : rb).v, pick(d ? ref(a) : ref(b)));
    // In the second conditional the other branch is a temporary, so b is copied and v is 12; % 10
    // leaves 2.
    printf("%d %d\n", (c ? make(5) : make(6)).v % 10, (d ? make(5) : b).v % 10);
    Q q1(7), q2(8);
    printf("%d %d\n", (c ? q1 : q2).q, (c ? (d ? q1 : q2) : q1).q);
    // an int chosen from branches whose temporaries are destroyed in the branch
    printf("%d %d %d\n", c ? make(3).v % 10 : make(4).v % 10, d ? make(3).v % 10 : make(4).v % 10,
           live);
    W w1(1), w2(2);
    printf("%d %d\n", (d ? w1 : w2).k, (c ? w1 : w2).w);
    // a.v is still 1, as only copies gain 10, so nothing is printed.
    if ((c ? a : b).v == 11) printf("%d\n", pick(c ? b : a));
    int i;
    int sum = 0;
    for (i = 0; i < 4; ++i) sum += (i % 2 ? a : b).v;
    printf("%d %d\n", sum, live);
    return 0;
}
