// A template container: a growing stack of any element type.
extern "C" int printf(const char* format, ...);
extern "C" void* malloc(unsigned size);
extern "C" void free(void* block);

template <class T>
class Stack {
public:
    Stack() : items_(0), size_(0), capacity_(0) {}
    ~Stack() { free(items_); }
    void Push(T value) {
        // A new stack has size and capacity both 0, so the first push already allocates.
        if (size_ == capacity_) Grow();
        items_[size_++] = value;
    }
    // Needs a non-empty stack; main tests Size() before popping in its loop.
    T Pop() { return items_[--size_]; }
    int Size() const { return size_; }
private:
    void Grow() {
        // Doubling from 4 gives 4, 8, 16, so the ten pushes in main grow the block three times.
        int capacity = capacity_ ? capacity_ * 2 : 4;
        T* items = (T*)malloc(capacity * sizeof(T));
        for (int i = 0; i < size_; ++i) items[i] = items_[i];
        // Only after the elements are copied out; on the first growth the pointer is null, which
        // free ignores.
        free(items_);
        items_ = items;
        capacity_ = capacity;
    }
    T* items_;
    int size_;
    int capacity_;
};

int main() {
    Stack<int> numbers;
    for (int i = 1; i <= 10; ++i) numbers.Push(i * i);
    int sum = 0;
    while (numbers.Size() > 0) sum += numbers.Pop();
    printf("sum of squares 1..10 = %d\n", sum);
    Stack<double> halves;
    halves.Push(0.5);
    halves.Push(1.5);
    printf("top %.1f\n", halves.Pop());
    return sum == 385 ? 0 : 1;
}
