// Whole programs compiled from source text and run: every statement kind,
// recursion, a large frame, inline assembler, and the order in which objects
// are built and destroyed, checked by what they print.
#include "compile_fixture.h"

namespace compiletest {
namespace {

const char* const kDeclarations =
    "extern \"C\" { int printf(const char*, ...); int putchar(int); }\n";

struct ProgramCase {
    const char* what;
    const char* source;  // after the runtime's declarations
    const char* output;
};

const ProgramCase kPrograms[] = {
    {"recursion",
     "int fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }\n"
     "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "int ack(int m, int n) { if (m == 0) return n + 1; if (n == 0) return ack(m - 1, 1);\n"
     "  return ack(m - 1, ack(m, n - 1)); }\n"
     "int main() { printf(\"%d %d %d\", fact(10), fib(15), ack(2, 3)); return 0; }",
     "3628800 610 9"},
    {"nested loops with break and continue",
     "int main() { int s = 0;\n"
     "  for (int i = 0; i < 10; i++) { if (i == 7) break; if (i % 2) continue;\n"
     "    int j = 0; while (1) { j++; if (j > i) break; s += j; } }\n"
     "  int k = 0; do { k += 3; } while (k < 10);\n"
     "  printf(\"%d %d\", s, k); return 0; }",
     "34 12"},
    {"switch with dense and sparse cases, fall-through and default",
     "int sw(int k) { int r = 0; switch (k) { case 1: r += 1; case 2: r += 2; break;\n"
     "  case 100: r = 100; break; case -5: r = -5; break; default: r = 9; } return r; }\n"
     "int main() { printf(\"%d %d %d %d %d\", sw(1), sw(2), sw(100), sw(-5), sw(0)); return 0; }",
     "3 2 100 -5 9"},
    {"goto forward and backward out of blocks, destructors running",
     "struct T { char c; T(char x) { c = x; } ~T() { putchar(c); } };\n"
     "int main() { int n = 0;\n"
     "again: { T t('a' + n); n++; if (n < 3) goto again; if (n == 3) goto out; putchar('!'); }\n"
     "out: putchar('|'); return 0; }",
     "abc|"},
    {"early return from nested scopes destroys what it leaves",
     "struct T { char c; T(char x) { c = x; } ~T() { putchar(c); } };\n"
     "int f(int k) { T a('x'); for (int i = 0; i < 5; i++) { T b('y');\n"
     "  if (i == k) return i * 10; } return -1; }\n"
     "int main() { int r = f(1); printf(\" %d\", r); return 0; }",
     "yyx 10"},
    {"a frame larger than the probe pages",
     "int big() { char buf[100000]; buf[0] = 1; buf[99999] = 2; return buf[0] + buf[99999]; }\n"
     "int main() { printf(\"%d\", big()); return 0; }",
     "3"},
    {"a diamond builds its virtual base once; destruction in the dialect's order",
     "struct V { V() { putchar('V'); } ~V() { putchar('v'); } };\n"
     "struct L : virtual V { L() { putchar('L'); } ~L() { putchar('l'); } };\n"
     "struct R : virtual V { R() { putchar('R'); } ~R() { putchar('r'); } };\n"
     "struct M { char c; M() { putchar('M'); } ~M() { putchar('x'); } };\n"
     "struct D : L, R { M m; M arr[2]; D() { putchar('D'); } ~D() { putchar('d'); } };\n"
     "int main() { { D d; putchar('|'); } return 0; }",
     "VLRMMMD|dxxxlrv"},
    {"bare names of members of indirect and virtual bases inside member functions",
     "struct X { int x; };\n"
     "struct Y : X { int y; };\n"
     "struct Z : Y { int f() { return x * 100 + y; } int g(); };\n"
     "int Z::g() { return x; }\n"
     "struct V { int v; int twice() { return 2 * v; } };\n"
     "struct L : virtual V { int l; };\n"
     "struct R : virtual V { int r; };\n"
     "struct D : L, R { int d; int sum(); };\n"
     "int D::sum() { return v * 1000 + l * 100 + r * 10 + d + twice(); }\n"
     "int main() { Z z; z.x = 3; z.y = 4; D d; d.v = 1; d.l = 2; d.r = 3; d.d = 4;\n"
     "  printf(\"%d %d %d\", z.f(), z.g(), d.sum()); return 0; }",
     "304 3 1236"},
    {"initialiser lists in any written order; a virtual call through the first base",
     "struct B { int b; B(int x) : b(x) { printf(\"B%d\", b); } virtual int f() { return b; } };\n"
     "struct C { int c; C(int x) : c(x) { printf(\"C%d\", c); } };\n"
     "struct E : B, C { int e; E() : C(2), e(3), B(1) { printf(\"E\"); }\n"
     "  int f() { return 10 * b + c + e; } };\n"
     "int main() { E e; B* pb = &e; printf(\" %d\", pb->f()); return 0; }",
     "C2B1E 15"},
    {"member-wise copy uses a member's copy constructor; member-wise assignment",
     "struct P { int x; P(int v) { x = v; } P(const P& o) { x = o.x + 100; putchar('c'); } };\n"
     "struct Q { int y; P p; Q(int v) : p(v) { y = v; } };\n"
     "int main() { Q q1(5); Q q2(q1); Q q3(7); q3 = q1;\n"
     "  printf(\" %d %d %d %d\", q2.y, q2.p.x, q3.y, q3.p.x); return 0; }",
     "c 5 105 5 5"},
    {"virtual calls from every sub-object, array members and copies keep their tables",
     "struct A { int a; A() { a = 1; } virtual int f() { return a; } };\n"
     "struct B { int b; B() { b = 2; } virtual int g() { return b; } };\n"
     "struct C : A, B { int f() { return 10; } int g() { return 20; } };\n"
     "struct H { A arr[3]; C c; };\n"
     "struct W : virtual A { int w; W() { w = 4; } int f() { return 40 + a; } };\n"
     "int main() { C c; A* pa = &c; B* pb = &c; printf(\"%d %d \", pa->f(), pb->g());\n"
     "  H h; H h2(h); printf(\"%d %d %d \", h.arr[2].f(), h2.arr[1].f(), h2.c.g());\n"
     "  W w; A* pw = &w; printf(\"%d\", pw->f()); return 0; }",
     "10 20 1 1 20 41"},
    {"a temporary bound to a reference lives to the end of its statement",
     "struct T { int v; T(int x) { v = x; putchar('t'); } ~T() { putchar('~'); } };\n"
     "int use(const T& t) { return t.v; }\n"
     "int main() { printf(\"%d\", use(T(7))); putchar('|'); return 0; }",
     "t7~|"},
    {"inline assembler on parameters, locals, labels and this",
     "struct S { int m; int Get() { int r; _asm { mov eax, [ebx] } _asm mov r, eax\n"
     "  return r + m; } };\n"
     "int add(int a, int b) { int s;\n"
     "  _asm {\n mov eax, a\n add eax, b\n mov ecx, 3\n again:\n add eax, 1\n loop again\n"
     "  mov s, eax\n }\n  return s; }\n"
     "int main() { S x; x.m = 5; printf(\"%d %d\", add(2, 3), x.Get()); return 0; }",
     "8 10"},
    {"a floating value set aside across a call keeps its slot apart from the call's temporaries",
     "int five() { return 5; }\n"
     "unsigned two() { return 2; }\n"
     "int main() { double d = five() / 2.0 + five() * 0.25;\n"
     "  double e = two() / 4.0 + two() * 0.5;\n"
     "  float f = five() * 0.5f - five() * 0.25f;\n"
     "  printf(\"%g %g %g %d\", d, e, f, five() / 2.0 < five() * 0.25); return 0; }",
     "3.75 1.5 1.25 0"},
    {"local arrays initialised from braced lists, nested and partly given",
     "struct P { int x, y; };\n"
     "int main() { int v[5] = {1, 2}; int m[2][3] = {{1, 2, 3}, {4, 5}};\n"
     "  P ps[2] = {{7, 8}, {9}}; const char* w[] = {\"a\", \"bc\", \"def\"};\n"
     "  double d[2] = {1.5, 2.25};\n"
     "  printf(\"%d %d %d|%d %d %d|%d %d %d|%s %s|%g %d\", v[0], v[1], v[4], m[0][2], m[1][1],\n"
     "         m[1][2], ps[0].y, ps[1].x, ps[1].y, w[0], w[2], d[1], int(sizeof(w) / sizeof(w[0])));\n"
     "  return 0; }",
     "1 2 0|3 5 0|8 9 0|a def|2.25 3"},
};

using ProgramsTest = CompileTest;

TEST_F(ProgramsTest, StatementsAndObjectLifetimesRunAsTheDialectDefines) {
    for (const ProgramCase& c : kPrograms) {
        ProgramRunResult r = CompileAndRun(std::string(kDeclarations) + c.source);
        EXPECT_TRUE(r.completed) << c.what << ": " << r.error;
        EXPECT_EQ(r.output, c.output) << c.what;
        EXPECT_EQ(r.exitStatus, 0) << c.what;
    }
}

}  // namespace
}  // namespace compiletest
