#include "runtime.h"
// A pointer to a virtual member function calls the overrider of the object it
// is used with, also through a second base and from a global's initialiser;
// pointers to other member functions call what they name.
struct T {
    virtual int a() { return 1; }
    virtual int b(int x) { return x; }
    int c() { return 3; }
};
struct U : T {
    int a() { return 2; }
    int b(int x) { return x * 10; }
};
struct Other {
    int pad;
    virtual int z() { return 0; }
};
struct W : Other, U {
    int a() { return 7; }
};
int (T::*global)() = &T::a;
int main() {
    int (T::*pa)() = &T::a;
    int (T::*pb)(int) = &T::b;
    int (T::*pc)() = &T::c;
    U u;
    T t;
    W w;
    T* p = &u;
    T* q = &w;
    printf("%d %d %d %d %d %d\n", (p->*pa)(), (t.*pa)(), (p->*pb)(4), (p->*pc)(), (q->*pa)(),
           (q->*global)());
    int (U::*pu)() = &U::a;
    U* r = &w;
    printf("%d %d %d %d\n", (u.*pu)(), (r->*pu)(), pa == &T::a, pa == global);
    return 0;
}
