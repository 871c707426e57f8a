// Templates, static locals, virtual bases, switch, goto, recursion and
// floating arithmetic mixed with runtime calls.
extern "C" int printf(const char* format, ...);
extern "C" unsigned int strlen(const char* text);
extern "C" int strcmp(const char* a, const char* b);

template <class T> struct Stack {
    T items[16];
    int size;
    Stack() : size(0) {}
    // Nothing checks bounds: size must be below 16 here and above 0 in Pop.
    void Push(T v) { items[size++] = v; }
    T Pop() { return items[--size]; }
};

struct Root { int r; virtual int Id() { return r; } };
// Virtual inheritance here and in Right leaves Join with one shared Root, so r exists once.
struct Left : virtual Root { int l; };
struct Right : virtual Root { int rr; };
struct Join : Left, Right { int Id() { return l * 10 + rr; } };

int NextTicket() {
    static int ticket = 100;
    return ++ticket;
}

int Classify(const char* word) {
    switch (strlen(word)) {
    case 0: return -1;
    case 1: case 2: return 1;
    case 5: return strcmp(word, "hello") == 0 ? 50 : 5;
    default: return (int)strlen(word) * 2;
    }
}

// n must not be negative, as the recursion ends only at 0.
double Power(double base, int n) { return n == 0 ? 1.0 : base * Power(base, n - 1); }

int main() {
    Stack<double> values;
    for (int i = 1; i <= 5; ++i) values.Push(Power(1.5, i) + strlen("ab") * 0.5);
    double total = 0;
    while (values.size > 0) total += values.Pop() / (1 + values.size);
    printf("total %.6f\n", total);

    Join j;
    j.r = 1;
    j.l = 2;
    j.rr = 3;
    Root* root = &j;
    Left* left = &j;
    // Both calls dispatch to Join::Id, 2 * 10 + 3 = 23, and the shared r gives 1 + 1 = 2.
    printf("ids %d %d %d\n", root->Id(), left->Id(), root->r + left->r);

    int a = NextTicket(), b = NextTicket();
    // a and b already hold 101 and 102, so the last value is 103 + 3 = 106.
    printf("tickets %d %d %d\n", a, b, NextTicket() + (int)strlen("xyz"));

    const char* words[4] = {"", "ab", "hello", "elephant"};
    int sum = 0;
    // The results -1, 1, 50 and 16 take sum through -1, -2 and 44 to 148.
    for (int k = 0; k < 4; ++k) sum = sum * 3 + Classify(words[k]);
    printf("classes %d\n", sum);

    int n = 0;
again:
    // The index alternates between 0 and 1, so n grows by 1 and 3 in turn until it reaches 20.
    n += (int)strlen(words[n % 4]) + 1;
    if (n < 20) goto again;
    printf("goto %d\n", n);

    float f = 0.1f;
    double g = f * 3 + strlen("abcd") / 8.0;
    int truncated = (int)(g * 10) + (int)strlen(words[2]) % 3;
    printf("float %g %d\n", g, truncated);
    // The mask keeps the low seven bits: 148 becomes 20.
    return sum & 0x7F;
}
