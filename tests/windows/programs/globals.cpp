// Globals with constructors and destructors: constructed before main in
// declaration order, destroyed after it in the reverse order.
extern "C" int printf(const char* format, ...);

struct Tracer {
    Tracer(const char* name, int value) : name_(name), value_(value) {
        printf("construct %s %d\n", name_, value_);
    }
    ~Tracer() { printf("destroy %s %d\n", name_, value_); }
    const char* name_;
    int value_;
};

struct Base {
    int level;
};
struct Point : Base {
    int x, y;
    static int made;
};
int Point::made = 2;
enum Phase { Early, Middle, Late };

Phase phase = Middle;
Point origin;
int counter = 5;
double ratio = 2.5;
const char* label = "global label";
Tracer first("first", counter);
Tracer second("second", counter * 2);

int main() {
    counter += first.value_ + second.value_;
    phase = Late;
    origin.y = 9;
    printf("main sees %d %s %g\n", counter, label, ratio);
    return 0;
}
