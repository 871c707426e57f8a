#include "types.h"
#include <macros.h>
namespace N { int counter = MAX(2, LIMIT); struct S { int a; S* next; }; }
using namespace N;
enum { Anonymous = 3 };
struct { int x; } unnamed;
template<class T> struct Box { T value; };
Box<int> box;
int f(int a, int b = 10) { return a + b; }
int bad = ;
class C : public N::S { };
