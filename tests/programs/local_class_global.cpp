#include "runtime.h"
// A local class's member function sees namespace names, not the enclosing function's locals:
// the parameter n of f hides the global n only inside f itself.
int n = 5;
int f(int n) {
    struct L { int g() { return n; } };
    L l;
    return l.g() * 10 + n;
}
int main() {
    printf("%d\n", f(9));
    return 0;
}
