#include "runtime.h"
// Member function templates called through objects, pointers, const
// references, inside other members (from `this`) and through the class name;
// a member class template's objects built and used.
struct S {
    int k;
    template<class U> int f(U u) { return k + (int)u; }
    template<class U> static U twice(U u) { return u + u; }
    int g() { return f(10) + f('a') + twice(1); }
    template<class U> U* same(U* p) const { return p; }
};
template<class T> struct Holder {
    T value;
    template<class U> T plus(U u) { return value + (T)u; }
};
struct Outer {
    template<class T> struct Bar {
        T t;
        Bar(const T& x) : t(x) {}
        T get() const { return t; }
    };
};
int main() {
    S s;
    s.k = 1;
    S* ps = &s;
    const S& cs = s;
    int n = 5;
    Holder<int> h;
    h.value = 40;
    printf("%d %d %d %d %d %g %d %d\n", s.f(3.0), ps->f(7), s.g(), S::twice(21), *cs.same(&n),
           S::twice(1.25), h.plus(2.9), s.f<int>(2.5));
    Outer::Bar<int> b(3);
    Outer::Bar<double> d(0.5);
    printf("%d %g\n", b.get(), d.t);
    return 0;
}
