/*
 * One class template is instantiated for int and for char: prints 4z.
 */
#include "runtime.h"
template <class T> struct Box { T v; Box(T x) : v(x) {} T Get() const { return v; } };
int main() { Box<int> b(4); Box<char> c('z'); printf("%d%c\n", b.Get(), c.Get()); return 0; }
