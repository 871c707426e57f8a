/*
 * Calls C library functions at their edges, such as a full or zero-sized buffer, empty strings and
 * arrays of one or no elements, and prints the results. qsort gets its order from the two
 * comparison functions.
 */
#include "runtime.h"
// The C library's string, number and sorting functions, as the C library answers.
extern "C" {
char* strncpy(char*, const char*, unsigned); char* strncat(char*, const char*, unsigned);
int strncmp(const char*, const char*, unsigned); char* strchr(const char*, int);
char* strrchr(const char*, int); char* strstr(const char*, const char*);
int sprintf(char*, const char*, ...); int snprintf(char*, unsigned, const char*, ...);
int atoi(const char*); long atol(const char*); int abs(int); long labs(long);
void qsort(void*, unsigned, unsigned, int (*)(const void*, const void*));
}
struct Pair { int key; char tag; };
int byKey(const void* a, const void* b) { return ((const Pair*)a)->key - ((const Pair*)b)->key; }
// The operands are swapped against byKey, which puts larger values first.
int descending(const void* a, const void* b) { return *(const int*)b - *(const int*)a; }
int main() {
    char buffer[16];
    // The filler shows how far strncpy writes: buffer[6] must still be x.
    memset(buffer, 'x', sizeof buffer);
    strncpy(buffer, "abc", 6);  // pads with NULs to 6
    printf("%d %d %d %c\n", buffer[3], buffer[5], strlen(buffer), buffer[6]);
    memset(buffer, 'x', sizeof buffer);
    strncpy(buffer, "abcdefgh", 4);  // no NUL within n
    printf("%c%c%c%c%c\n", buffer[0], buffer[1], buffer[2], buffer[3], buffer[4]);
    strcpy(buffer, "ab");
    // The count limits the characters appended, not the total length: ab becomes abcd, and later
    // abcdxy.
    strncat(buffer, "cdef", 2);
    strncat(buffer, "", 5);
    strncat(buffer, "xy", 9);
    printf("%s %d\n", buffer, strncmp("abcd", "abce", 3) == 0 && strncmp("abcd", "abce", 4) < 0);
    const char* path = "dir/sub/name.ext";
    printf("%s %s %d %d\n", strchr(path, '/'), strrchr(path, '/'), strchr(path, 'q') == 0,
           strchr(path, 0) == path + strlen(path));
    printf("%s %d %d\n", strstr(path, "sub"), strstr(path, "") == path, strstr(path, "subx") == 0);
    int n = sprintf(buffer, "%d-%s-%c", 42, "ok", '!');
    printf("%s %d\n", buffer, n);
    // Only 1234 and the NUL fit in 5 bytes, yet n is 8, the length of the full text.
    n = snprintf(buffer, 5, "%d%d", 1234, 5678);
    printf("%s %d\n", buffer, n);
    // With size 0 nothing is stored, so the z survives while n is still 15.
    buffer[0] = 'z';
    n = snprintf(buffer, 0, "%s", "nothing written");
    printf("%c %d\n", buffer[0], n);
    // Leading white space is skipped, the first non-digit ends the number, and text without digits
    // gives 0.
    printf("%d %d %d %d %ld\n", atoi("  -123xyz"), atoi("+7"), atoi("abc"), atoi("\t\n 99"),
           atol("-2147483648"));
    printf("%d %d %ld %ld\n", abs(-5), abs(6), labs(-70000L), labs(0L));
    // The keys are distinct, so the printed tags do not depend on how qsort places equal elements.
    Pair pairs[6] = {{5, 'a'}, {2, 'b'}, {9, 'c'}, {3, 'd'}, {-1, 'e'}, {7, 'f'}};
    qsort(pairs, 6, sizeof(Pair), byKey);
    for (int i = 0; i < 6; ++i) printf("%d%c ", pairs[i].key, pairs[i].tag);
    printf("\n");
    int values[5] = {3, 1, 4, 1, 5};
    qsort(values, 5, sizeof(int), descending);
    // Counts of 0 and 1 must leave the sorted array as it is: 5 4 3 1 1.
    qsort(values, 0, sizeof(int), descending);
    qsort(values, 1, sizeof(int), descending);
    printf("%d %d %d %d %d\n", values[0], values[1], values[2], values[3], values[4]);
    return 0;
}
