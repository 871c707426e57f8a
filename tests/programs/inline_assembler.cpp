/*
 * Assembler statements read and write C++ locals: add(2, 3) loops while ecx counts down from 3,
 * giving 5 + 3 = 8.
 */
#include "runtime.h"
struct S { int m; int Get() { int r; _asm { mov eax, [ebx] } _asm mov r, eax
  return r + m; } };
int add(int a, int b) { int s;
  _asm {
 mov eax, a
 add eax, b
 mov ecx, 3
 again:
 add eax, 1
 loop again
  mov s, eax
 }
  return s; }
int main() { S x; x.m = 5; printf("%d %d", add(2, 3), x.Get()); return 0; }
