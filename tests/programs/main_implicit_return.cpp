#include "runtime.h"
// main falls off its end after a call that leaves a nonzero EAX: it returns 0.
// A return on another path and other functions keep their own values.
int twice(int n) { return n + n; }
int main() {
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        if (total > 100) return 9;
        total += twice(i);
    }
    { int inner = total; if (inner != 12) return 1; }
    printf("PASS %d\n", total);
}
