#include "runtime.h"
// A class-template instance named in a function template's declaration is the
// same type as the instance named anywhere else, also when the function
// template's parameter has the class template's parameter name.
template<class T> struct A {
    T a;
    T b;
};
template<class T> int pick(T A<int>::*member, A<int>& from) { return from.*member; }
template<class T> T first(A<T>* p, A<char>* unused) { return p->a; }
int main() {
    int A<int>::*pa = &A<int>::a;
    int A<int>::*pb = &A<int>::b;
    A<int> x;
    x.a = 5;
    x.b = 6;
    A<char> c;
    c.a = 'q';
    printf("%d %d %d %c\n", pick(pa, x), pick(pb, x), first(&x, &c), c.a);
    return 0;
}
