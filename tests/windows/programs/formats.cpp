// printf of integers, strings, characters and doubles, with widths,
// precisions and signs.
extern "C" int printf(const char* format, ...);

int main() {
    int negative = -12345;
    // Above 2147483647, the largest 32-bit int, so %u has to read it as unsigned.
    unsigned int big = 4000000000u;
    double pi = 3.14159265358979;
    double tiny = 0.000125;
    printf("[%d] [%5d] [%-5d|] [%05d] [%+d]\n", negative, 42, 42, 42, 7);
    printf("[%u] [%x] [%X] [%o]\n", big, 255, 48879, 8);
    printf("[%s] [%10s] [%-10s|] [%.3s]\n", "text", "right", "left", "truncated");
    printf("[%c%c%c]\n", 'a', 'b', 'c');
    // %g keeps 0.000125 in fixed form because its exponent is -4, the lowest allowed, while 1e20
    // prints as 1e+20.
    printf("[%f] [%.2f] [%10.4f] [%e] [%g] [%g]\n", pi, pi, pi, tiny, tiny, 1e20);
    printf("[%.0f] [%g] [%f]\n", 2.5, -0.5, (double)negative / 7);
    long l = -70000;
    unsigned long ul = 3000000000ul;
    short sh = -3;
    // %hhd narrows 300 to a signed char, giving 300 - 256 = 44.
    printf("[%ld] [%lu] [%hd] [%i] [%hhd] [%#x] [%#o] [% d]\n", l, ul, sh, 12, 300, 255, 8, 5);
    // Each * takes an int argument before the value: width 6, width 4, then precision 2.
    printf("[%*d] [%-*d|] [%.*f]\n", 6, 42, 4, 7, 2, pi);
    printf("[%s] [%E] [%G] [%a]\n", (const char*)0, 12345.678, 0.00001234, 1.0);
    printf("100%%\n");
    return 0;
}
