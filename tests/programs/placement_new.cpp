/*
 * The placement arguments of each new expression select an operator new, and several of these
 * print what they received, so the output shows sizes, argument order and conversions.
 */
#include "runtime.h"
// new with placement arguments: they follow the size, in order.
typedef unsigned int size_t;
void* operator new(size_t n) { return malloc(n); }
void* operator new(size_t n, int k) { printf("new %u %d\n", n, k); return malloc(n * k); }
void* operator new(size_t n, void* where) { return where; }
void* operator new[](size_t n, int k) { printf("new[] %u %d\n", n, k); return malloc(n * k); }
void* operator new(size_t n, char tag, short s, double d) {
  printf("tagged %u %c %d %d\n", n, tag, s, (int)(d * 10)); return malloc(n);
}
struct Point {
  int x, y;
  Point(int a, int b) : x(a), y(b) { printf("Point %d %d\n", x, y); }
  ~Point() { printf("~Point %d\n", x); }
};
struct Pool { char bytes[64]; int used; };
struct Item {
  int v;
  // Hands out the next n bytes of the pool, so used must be 0 before the first Item.
  static void* operator new(size_t n, Pool& pool) { void* p = pool.bytes + pool.used; pool.used += n; return p; }
};
int main() {
  int* a = new (3) int(5);
  printf("%d\n", *a);
  int buf[4];
  int* b = new (buf) int(9);
  printf("%d %d\n", b == buf, buf[0]);
  char raw[sizeof(Point)];
  Point* p = new (raw) Point(7, 8);
  printf("%d %d %d\n", (void*)p == (void*)raw, ((int*)raw)[0], ((int*)raw)[1]);
  // raw is a local array, so the destructor is called directly and nothing is freed.
  p->~Point();
  Point* q = new ('t', 12, 2.5) Point(1, 2);
  delete q;
  int* many = new (2) int[3];
  // The allocation was 12 * 2 = 24 bytes, room for six ints, so index 5 fits.
  many[0] = 4; many[5] = 6;
  printf("%d\n", many[0] + many[5]);
  Pool pool; pool.used = 0;
  Item* i1 = new (pool) Item; Item* i2 = new (pool) Item;
  i1->v = 1; i2->v = 2;
  printf("%d %d %d\n", (char*)i2 - pool.bytes, pool.used, ((int*)pool.bytes)[1]);
  return 0;
}
