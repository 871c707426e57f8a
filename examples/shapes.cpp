// Classes with virtual functions: shapes drawn through a base-class pointer.
extern "C" int printf(const char* format, ...);

class Shape {
public:
    // Must stay virtual because main deletes the derived objects through Shape pointers.
    virtual ~Shape() {}
    virtual int Area() const = 0;
    virtual const char* Name() const { return "shape"; }
};

class Rectangle : public Shape {
public:
    Rectangle(int w, int h) : w_(w), h_(h) {}
    int Area() const { return w_ * h_; }
    const char* Name() const { return "rectangle"; }
private:
    int w_, h_;
};

class Square : public Rectangle {
public:
    // Area is inherited and multiplies the two equal sides, so Square(5) gives 25.
    Square(int side) : Rectangle(side, side) {}
    const char* Name() const { return "square"; }
};

// Name isn't overridden, so a triangle prints as "shape".
class Triangle : public Shape {
public:
    Triangle(int b, int h) : b_(b), h_(h) {}
    // Multiplying first keeps the half exact whenever the product is even: 6 * 2 / 2 is 6, while 3
    // * 1 / 2 truncates to 1.
    int Area() const { return b_ * h_ / 2; }
private:
    int b_, h_;
};

int main() {
    Shape* shapes[3];
    shapes[0] = new Rectangle(3, 4);
    shapes[1] = new Square(5);
    shapes[2] = new Triangle(6, 2);
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        printf("%s: %d\n", shapes[i]->Name(), shapes[i]->Area());
        total += shapes[i]->Area();
    }
    for (int k = 0; k < 3; ++k) delete shapes[k];
    // 12 + 25 + 6 gives 43.
    printf("total %d\n", total);
    return 0;
}
