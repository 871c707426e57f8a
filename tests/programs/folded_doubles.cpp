#include "runtime.h"
// Quotients folded at compile time are IEEE double quotients: these four lie
// so near half-way between two doubles that a quotient rounded first to the
// x87's extended precision and then to double is one unit off in the last bit.
double quotients[] = {265.80099999999999 / 26.753259779338013,
                      826.60500000000002 / 75.248746238716151,
                      635.85500000000002 / 38.339017051153462,
                      335.63999999999999 / 19.551654964894684};
double third = 1.0 / 3.0;
float floatThird = 1.0f / 3.0f;

void printBits(const void* value, int words) {
    const unsigned* w = (const unsigned*)value;
    for (int i = words - 1; i >= 0; --i) printf("%08x", w[i]);
    printf("\n");
}

int main() {
    for (int i = 0; i < 4; ++i) printBits(&quotients[i], 2);
    printBits(&third, 2);
    printBits(&floatThird, 1);
    return 0;
}
