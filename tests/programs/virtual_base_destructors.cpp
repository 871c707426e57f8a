/*
 * R, X, Y and Z are each destroyed as a local and through a base pointer, with the same output:
 * own body, members, bases in reverse, then V.
 */
#include "runtime.h"
// a virtual destructor in a virtual base: each destructor runs once
struct V { int v; V() : v(1) {} virtual ~V() { printf("~V "); } };
struct R : virtual V { ~R() { printf("~R "); } };
struct L : virtual V { ~L() { printf("~L "); } };
struct X : L, R { ~X() { printf("~X "); } };
struct M { virtual ~M() { printf("~M "); } };
struct Y : virtual V { M m; ~Y() { printf("~Y "); } };
struct Z : R { M m; };
int main() {
    { R r; }
    puts("");
    V* p = new R;
    delete p;
    puts("");
    { X x; }
    puts("");
    V* q = new X;
    delete q;
    puts("");
    // R is not X's first base, yet delete must destroy the whole object: ~X ~R ~L ~V.
    R* pr = new X;
    delete pr;
    puts("");
    { Y y; }
    puts("");
    V* py = new Y;
    delete py;
    puts("");
    { Z z; }
    puts("");
    V* pz = new Z;
    delete pz;
    puts("");
    return 0;
}
