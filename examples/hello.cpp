// ÄãºÃ: the smallest program, printing a greeting and returning 0.
extern "C" int printf(const char* format, ...);

int main() {
    printf("Hello from Vorel!\n");
    for (int i = 1; i <= 3; ++i) printf("count %d\n", i);
    return 0;
}
