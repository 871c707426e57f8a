// Virtual calls through a second base class: the this adjustment of the
// override and of the destructor reached through the second base's pointer.
extern "C" int printf(const char* format, ...);

struct Named {
    virtual ~Named() {}
    Named() : tag(1) {}
    virtual const char* Name() const { return "named"; }
    int tag;
};

struct Counted {
    Counted() : count(0) {}
    virtual ~Counted() { printf("~Counted %d\n", count); }
    virtual int Count() const { return count; }
    int count;
};

struct Box : Named, Counted {
    Box(int n) { count = n; }
    ~Box() { printf("~Box %d\n", count); }
    const char* Name() const { return "box"; }
    int Count() const { return count * 10; }
};

int main() {
    Counted* c = new Box(4);
    Named* n = new Box(7);
    printf("%d %s\n", c->Count(), n->Name());
    delete c;
    delete n;
    return 3;
}
