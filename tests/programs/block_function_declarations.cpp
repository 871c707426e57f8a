#include "runtime.h"
// A function declared in a block names the function of the enclosing
// namespace, defined before or after it, and hides the outer declarations
// of its name.
int f1(int x) { return x + 1; }
int twice(int);
double g(double x) { return x * 10; }
int g(int x) { return x + 100; }
int k(double x) { return int(x * 2); }
int k(int x) { return x + 1000; }
namespace inner {
int h(int x) { return x * 3; }
int callH() { int h(int); return h(5); }
}
struct Box {
    int get() { int later(int); return later(7); }
};
int main() {
    int f1(int);
    int r = f1(1) - 2;
    int later(int);
    {
        int twice(int);
        r += twice(3);
    }
    int g(int);
    int hidden = g(2.5);
    int k(int);
    int k(double);
    int both = k(3) + k(0.75);
    Box box;
    printf("%d %d %d %d %d %d\n", r, later(4), hidden, both, inner::callH(), box.get());
    return r;
}
int twice(int x) { return 2 * x; }
int later(int x) { return x - 1; }
