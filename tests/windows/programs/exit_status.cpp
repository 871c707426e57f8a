// exit ends the program at once with its status: the global's destructor
// does not run.
extern "C" int printf(const char* format, ...);
extern "C" void exit(int status);

struct Guard {
    ~Guard() { printf("not printed\n"); }
};
Guard guard;

int depth(int n) {
    if (n == 0) {
        printf("leaving from the depth\n");
        exit(42);
    }
    return depth(n - 1) + 1;
}

int main() {
    printf("result %d\n", depth(5));
    return 0;
}
