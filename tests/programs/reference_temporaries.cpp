/*
 * Constructors and destructors print their value, so the output traces when each temporary dies:
 * at a block's end, on continue, break, return or goto, or after a call.
 */
#include "runtime.h"
// temporaries bound to reference variables live until the reference's block ends
struct Id {
    int v;
    Id(int x) : v(x) { printf("ctor %d\n", v); }
    Id(const Id& o) : v(o.v) { printf("copy %d\n", v); }
    ~Id() { printf("dtor %d\n", v); }
};
struct Big : Id {
    int w;
    Big(int x) : Id(x), w(x * 2) { printf("big %d\n", x); }
    ~Big() { printf("~big %d\n", w); }
};
Id make(int x) { return Id(x); }
Big makeBig(int x) { return Big(x); }
int show(const Id& r) { printf("show %d\n", r.v); return r.v; }
int early(int x) {
    const Id& t = make(x);
    // t.v is read before t dies, so early(21) prints dtor 21 and still returns 22.
    if (x > 20) return t.v + 1;
    printf("no return %d\n", t.v);
    return 0;
}
int main() {
    const Id& a = make(1);
    const Id& b = make(2);
    printf("%d %d %d\n", a.v, b.v, &a == &b);
    {
        const Id& c = make(3);
        printf("inner %d\n", c.v);
        {
            const Id& e = make(4);
            printf("innermost %d %d\n", e.v, c.v);
        }
        printf("after innermost\n");
    }
    for (int i = 0; i < 5; ++i) {
        const Id& l = make(10 + i);
        // Both continue and break destroy this pass's l, so 10 to 13 are each destroyed once.
        if (i == 1) continue;
        if (i == 3) break;
        printf("loop %d\n", l.v);
    }
    show(make(7));
    printf("after argument\n");
    const Id& f = Id(5);
    // The whole Big stays alive behind the Id reference, so ~Big runs before ~Id although ~Id is
    // not virtual.
    const Id& g = makeBig(6);
    printf("f %d g %d\n", f.v, g.v);
    printf("early %d\n", early(21));
    printf("early %d\n", early(3));
    int n = 0;
again:
    {
        const Id& h = make(40 + n);
        ++n;
        // The jump leaves h's block, so 40 is destroyed before 41 is made.
        if (n < 2) goto again;
        printf("h %d\n", h.v);
    }
    {
        const Id& r = 50;
        const Id& q = 51;
        printf("converted %d %d %d\n", r.v, q.v, &r == &q);
    }
    const double& d = 3;
    int k = 7;
    // e refers to a double converted from k, so setting k to 8 leaves e at 7.
    const double& e = k;
    k = 8;
    printf("%g %g %d %d\n", d, e, &d == &e, k);
    printf("end\n");
    return 0;
}
