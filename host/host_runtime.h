// A small C runtime for loaded programs, offered as host functions under the
// names the target file gives them: the C-linkage names ("_printf"), the
// built-in allocation functions and the external construction and destruction
// entries (which have nothing further to run). The program's output is
// collected in memory; host functions return in EAX and change ECX and EDX,
// like the real runtime's _cdecl functions.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime_names.h"
#include "host/target_loader.h"

class HostRuntime {
public:
    static constexpr uint32_t HeapBase = 0x01000000;
    static constexpr uint32_t HeapSize = 0x01000000;
    // The status of a program that called abort.
    static constexpr int32_t AbortStatus = RuntimeAbortStatus;

    // The runtime's own code (the functions that call back into the program).
    static constexpr uint32_t CodeBase = 0x02000000;

    // Maps the heap and the runtime's code (after the runner was loaded) and
    // forgets earlier allocations and output.
    bool MapHeap(EmulatorRunner& runner);
    // The functions, bound to this runtime (which must outlive the runs).
    std::vector<HostBinding> Bindings();
    const std::string& Output() const { return output_; }
    // What was printed since the last call, handed out and forgotten.
    std::string TakeOutput() { return std::move(output_); }

private:
    uint32_t Printf(HostCall& call);
    uint32_t Puts(HostCall& call);
    uint32_t Putchar(HostCall& call);
    uint32_t Malloc(HostCall& call);
    uint32_t Calloc(HostCall& call);
    uint32_t Realloc(HostCall& call);
    uint32_t Free(HostCall& call);
    // A fresh block of `size` bytes; 0 when the heap is used up.
    uint32_t Allocate(uint64_t size);

    std::string output_;
    uint32_t heapNext_ = HeapBase;
    std::map<uint32_t, uint32_t> allocations_;  // live blocks: address to size
};
