#include "runtime.h"
// A function template declared first and defined later is one template: a
// call before the definition and calls after it reach the same definition.
template<class T> T twice(T x);
int early() { return twice(5); }
template<class T> T twice(T x) { return x + x; }
// The definition may name its parameters otherwise.
template<class A, class B> A added(A a, const B* b);
template<class U, class V> U added(U u, const V* v) { return u + static_cast<U>(*v); }
// Another signature is another template, which stays only declared.
template<class T> T half(T x, int unused);
template<class T> T half(T x) { return x / 2; }
int main() {
    int k = 4;
    double d = 0.5;
    printf("%d %d %g %d %g %d\n", early(), twice(21), twice(1.25), added(10, &k),
           added(1.0, &d), half(9));
    return 0;
}
