#include "runtime.h"
// Both operands are bools whose values are left in the flags: the left one
// must survive the right one's comparison.
int andLess(int x, int y) { return x < 8 & y < 8; }
int orLess(int x, int y) { return x < 8 | y > 8; }
int xorLess(int x, int y) { return (x < 8) ^ (y < 8); }
// bool + bool and bool - bool are bools here: held as such, they agree with C++.
int sumLess(int x, int y) { bool b = (x < 8) + (y >= 8); return b; }
int differenceLess(int x, int y) { bool b = (x < 8) - (y < 8); return b; }
int equalLess(int x, int y) { return (x < 8) == (y < 8); }
int unequalLess(int x, int y) { return (x != 3) != (y == 2); }
int andNot(int x, int y) { return (x < 8) & !y; }
int notOrLess(int x, int y) { return !x | (y <= 2); }
int notEqualNot(int x, int y) { return !x == !y; }
int notMinusNot(int x, int y) { bool b = !x - !y; return b; }
bool boolAnd(int x, int y) { bool b = (x > 1) & (y > 1); return b; }
unsigned unsignedLess(unsigned x, unsigned y) { return (x < 8u) ^ (y > 8u); }
int chained(int x, int y, int z) { bool b = (x < 8) + (y < 8) + (z < 8); return b; }
int mixedWithLogical(int x, int y) { return ((x < 8) & (y < 8)) || (x == y); }

typedef int (*Pair)(int, int);
int main() {
    Pair pairs[] = {andLess, orLess, xorLess, sumLess, differenceLess, equalLess,
                    unequalLess, andNot, notOrLess, notEqualNot, notMinusNot};
    int xs[] = {9, 2, 0, 3, 8};
    int ys[] = {2, 9, 0, 8, 7};
    for (int i = 0; i < 11; ++i) {
        for (int j = 0; j < 5; ++j) printf("%d ", pairs[i](xs[j], ys[j]));
        printf("\n");
    }
    for (int j = 0; j < 5; ++j)
        printf("%d %u %d %d\n", boolAnd(xs[j], ys[j]), unsignedLess(xs[j], ys[j]),
               chained(xs[j], ys[j], xs[j] - ys[j]), mixedWithLogical(xs[j], ys[j]));
    return 0;
}
