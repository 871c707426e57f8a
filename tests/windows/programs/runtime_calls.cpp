// Runtime functions called inside larger expressions, where values held in
// registers across a call must survive it: the C runtime's functions change
// ECX and EDX.
extern "C" int printf(const char* format, ...);
extern "C" unsigned int strlen(const char* text);
extern "C" int strcmp(const char* a, const char* b);
extern "C" char* strcpy(char* to, const char* from);
extern "C" void* memset(void* to, int value, unsigned int size);
extern "C" void* memcpy(void* to, const void* from, unsigned int size);
extern "C" void* malloc(unsigned int size);
extern "C" void free(void* block);
extern "C" int puts(const char* text);
extern "C" int putchar(int c);

struct Pair {
    int a, b;
    int Sum() const { return a + b; }
};

int twice(int x) { return 2 * x; }

int main() {
    const char* words[3] = {"alpha", "be", "gamma!"};
    int i = 1;
    // The lengths 5, 2 and 6 give 500 + 20 + 6 = 526.
    int total = strlen(words[0]) * 100 + strlen(words[i]) * 10 + strlen(words[i + 1]);
    printf("total %d\n", total);
    // Only the sign of strcmp is guaranteed; a result of -1 gives 6 + 10 + 1 = 17.
    int mixed = (int)strlen(words[2]) * i + twice((int)strlen(words[0])) - strcmp("a", "b");
    printf("mixed %d\n", mixed);
    // "alpha" sorts before "be", so the first branch runs and adds 0 for equal strings: 10.
    int compare = strcmp(words[0], words[1]) < 0 ? 10 + strcmp(words[2], words[2]) : 20;
    printf("compare %d\n", compare);

    char* buffer = (char*)malloc(32);
    memset(buffer, 'x', 8);
    buffer[8] = 0;
    // The copy brings its own terminator to index 4, cutting the string to "xxbe"; the lengths 4
    // and 3 add up to 7.
    strcpy(buffer + 2, words[1]);
    printf("buffer %s %d\n", buffer, (int)strlen(buffer) + (int)strlen(buffer + 1));

    Pair pairs[4];
    for (int k = 0; k < 4; ++k) {
        pairs[k].a = k;
        pairs[k].b = (int)strlen(words[k % 3]);
    }
    int sum = 0;
    // The products are 5 * 5, 3 * 2, 8 * 6 and 8 * 5, together 119.
    for (int m = 0; m < 4; ++m) sum += pairs[m].Sum() * (int)strlen(words[m % 3]);
    printf("sum %d\n", sum);

    int values[6];
    // This fills 3, 1, 6, 4, 2, 0.
    for (int v = 0; v < 6; ++v) values[v] = (v * 5 + 3) % 7;
    int copy[6];
    memcpy(copy, values, sizeof values);
    int index = 2;
    // Element 4 becomes 2 + 6 * 3 = 20; values keeps its own 2, since copy is separate storage.
    copy[index + (int)strlen("ab")] += values[index] * (int)strlen("abc");
    printf("copy %d %d\n", copy[4], copy[index] + copy[(int)strlen("a")]);

    // The sum 600000000 + 5 * 3 = 600000015 fits in 32 unsigned bits.
    unsigned int wide = strlen(words[2]) * 100000000u + strlen(words[0]) * (strlen(words[1]) + 1);
    printf("wide %u\n", wide);
    double d = strlen(words[0]) / 2.0 + strlen(words[1]) * 0.25;
    printf("double %g\n", d);
    // Unsigned division and remainder: 500 + 5 = 505.
    unsigned int divided = 1000u / strlen(words[1]) + 77u % strlen(words[2]);
    printf("divided %u\n", divided);
    puts("puts line");
    putchar('!');
    putchar('\n');
    free(buffer);
    // 526 % 256 leaves 14 as the exit status.
    return total % 256;
}
