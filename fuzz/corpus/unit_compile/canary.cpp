/*
 * One translation unit combines header macros and types, a namespace, virtual overrides, a
 * template and inline assembly, and main folds their results into one printed sum.
 */
#include "types.h"
#include <macros.h>
#include <stdio.h>
namespace N { int counter = MAX(2, LIMIT); struct S { int a; S* next; int Get() { return a; } }; }
using namespace N;
struct Shape { virtual int area() { return 0; } virtual ~Shape() {} };
struct Square : Shape { int side; int area() { return side * side; } };
template<class T> struct Box { T value; T get() { return value; } };
// Static storage zeroes value, so box.get() adds 0.
Box<int> box;
int twice(int a) { int r; _asm {
 mov eax, a
 add eax, eax
 mov r, eax
 } return r; }
int main() { Square s; s.side = 3; Pair p = {1, 2}; N::S n; n.a = counter;
  printf("%d %d\n", s.area() + twice(p.second) + box.get() + n.Get(), LIMIT);
  return Red; }
