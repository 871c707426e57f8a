#include "runtime.h"
// The parameter list and body of a member function defined outside its class
// and the initialiser of a static member defined outside it see the class's
// names: member typedefs, enumerators, static members and private members.
struct Box {
    int v;
    Box(int x) : v(x) {}
    ~Box() { printf("~Box %d\n", v); }
};
class Sig {
    static int secret() { return 40; }
    static Box make(int x) { return Box(x); }
public:
    typedef int num;
    enum { seven = 7 };
    static int base;
    static int table;
    static int later;
    num k;
    num member(num p, num* q);
    static num twice(num n);
};
int Sig::base = 10;
int Sig::table = base + 1;
int Sig::later = secret() + make(seven).v;
Sig::num Sig::member(num p, num* q) { num r = p + seven + k; *q = r; return r; }
Sig::num Sig::twice(num n) { return n * 2 + base; }
int main() {
    Sig s;
    s.k = 1;
    int out = 0;
    int got = s.member(2, &out);
    printf("%d %d %d %d %d\n", got, out, Sig::table, Sig::later, Sig::twice(16));
    return 0;
}
