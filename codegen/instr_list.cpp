/*
 * Keeps instructions in a singly linked list that owns its heap nodes: appending copies a record,
 * splicing and moving hand nodes over, clearing deletes them.
 */
#include "codegen/instr_list.h"

#include "codegen/codegen_services.h"

InstrList::InstrList(InstrList&& other) noexcept : head(other.head), tail(other.tail) {
    other.head = other.tail = nullptr;
}

InstrList& InstrList::operator=(InstrList&& other) noexcept {
    // Without this test a self-move would delete the nodes it is about to take.
    if (this != &other) {
        ClearInstrList(*this);
        head = other.head;
        tail = other.tail;
        other.head = other.tail = nullptr;
    }
    return *this;
}

InstrList::~InstrList() { ClearInstrList(*this); }

// Deletes nothing, so any nodes must already be freed or owned by another list.
void InitInstrList(InstrList& list) {
    list.head = nullptr;
    list.tail = nullptr;
}

void ClearInstrList(InstrList& list) {
    AsmInstruction* r = list.head;
    while (r) {
        AsmInstruction* next = r->next;
        delete r;
        r = next;
    }
    InitInstrList(list);
}

void AppendInstr(InstrList& list, const AsmInstruction& record) {
    AsmInstruction* copy = new AsmInstruction(record);
    copy->next = nullptr;
    if (list.tail)
        list.tail->next = copy;
    else
        list.head = copy;
    list.tail = copy;
}

void SpliceInstrList(InstrList& destination, InstrList& source) {
    // An empty source would otherwise null the destination's tail.
    if (!source.head) return;
    if (destination.tail)
        destination.tail->next = source.head;
    else
        destination.head = source.head;
    destination.tail = source.tail;
    InitInstrList(source);
}

// Null means the record is first, absent or null; the null test keeps the last node from matching.
AsmInstruction* FindInstrPredecessor(const InstrList& list, const AsmInstruction* record) {
    for (AsmInstruction* r = list.head; r; r = r->next)
        if (r->next == record && record) return r;
    return nullptr;
}
