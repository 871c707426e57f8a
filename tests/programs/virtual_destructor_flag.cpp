#include "runtime.h"
// a destructor reached through the table of a base without virtual bases:
// the overrider in a class with virtual bases still destroys them, with the
// object placed so that a word read in place of the flag would be 0
char pool[1024];
int shift;  // where V lies in an R
char* Aligned(int k) {
    unsigned at = (unsigned)pool;
    return pool + (256 - (at & 255)) + 256 * k;
}
struct V {
    virtual ~V() { printf("~V "); }
    static void* operator new(unsigned) { return Aligned(0) - shift; }
    static void operator delete(void* p) { printf(p == Aligned(0) - shift ? "free " : "wrong "); }
};
struct R : virtual V { ~R() { printf("~R "); } };
struct S : R { ~S() { printf("~S "); } };
void* operator new(unsigned, void* at) { return at; }
void Destroy(V* p) { p->~V(); }
int main() {
    {
        R probe;
        shift = (char*)(V*)&probe - (char*)&probe;
    }
    puts("");
    V* p = new R;
    delete p;
    puts("");
    V* q = new (Aligned(1) - shift) S;
    Destroy(q);
    puts("");
    R* r = new (Aligned(2)) S;
    r->~R();
    puts("");
    return 0;
}
