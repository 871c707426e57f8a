// new and delete of objects and arrays, with constructors and destructors.
extern "C" int printf(const char* format, ...);

struct Node {
    Node(int v, Node* n) : value(v), next(n) {}
    ~Node() { printf("free %d\n", value); }
    int value;
    Node* next;
};

struct Item {
    Item() : id(++made) {}
    ~Item() { printf("item %d\n", id); }
    int id;
    static int made;
};
int Item::made = 0;

int main() {
    Node* list = 0;
    // Each node goes in front, so the list reads 16, 9, 4, 1 and is freed in that order.
    for (int i = 1; i <= 4; ++i) list = new Node(i * i, list);
    int sum = 0;
    for (Node* p = list; p; p = p->next) sum += p->value;
    printf("sum %d\n", sum);
    while (list) {
        // The link is read before delete, which ends the node's lifetime.
        Node* next = list->next;
        delete list;
        list = next;
    }
    Item* items = new Item[3];
    printf("made %d, last %d\n", Item::made, items[2].id);
    // Array elements are destroyed last to first: item 3, 2, 1.
    delete[] items;
    int* numbers = new int[5];
    for (int j = 0; j < 5; ++j) numbers[j] = j * 3;
    printf("numbers %d\n", numbers[4] + numbers[1]);
    delete[] numbers;
    // The squares 1 + 4 + 9 + 16 make 30, so the exit status is 0.
    return sum - 30;
}
