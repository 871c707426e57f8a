// The state of one debug-block load, shared by the record reader and the
// checks that run once all records were read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "debugger/block_reader.h"

struct SymbolRecord;
struct TypeDesc;

// A type reference still to resolve: the base of the owner's type, or the
// base class of one of its base entries.
struct TypeFixup {
    static constexpr int32_t OfType = -1;
    SymbolRecord* owner = nullptr;
    int32_t baseIndex = OfType;  // index into owner->bases, or OfType
    uint32_t typeIndex = 0;      // 1-based index into the load's type table
};

struct LoadContext {
    BlockReader reader;
    // Entry i is the record that took index i + 1; null where a record failed.
    std::vector<SymbolRecord*> typeTable;
    std::vector<TypeFixup> fixups;
    uint32_t depth = 0;            // records being read around the current one
    uint32_t functionsLoaded = 0;
};

// Caps on what an untrusted block may ask for.
constexpr uint32_t MaxDebugNesting = 200;           // records inside records
constexpr size_t MaxDebugRecords = 1u << 20;        // records in one load
constexpr uint32_t MaxDebugTypeModifiers = 64;      // declarator levels of one type
constexpr uint32_t MaxDebugClassDepth = 64;         // bases and member objects inside each other

// Whether the decoded modifiers form a type the compiler could have written:
// a reference only outermost, a bit field of width 1 to 32 alone (behind no
// other level). The base is checked once the references are resolved.
bool IsLoadableVariableType(const TypeDesc& type);
// Points every collected reference at its record. A reference that names no
// class or enum of this load makes the variable's type void and drops the base entry.
void ResolveTypeFixups(LoadContext& ctx);
// Cuts every base entry and member object that closes a cycle of classes
// (through bases or member objects) or nests classes deeper than MaxDebugClassDepth:
// the base entry is dropped, the member's type becomes void.
void CutTypeCycles(LoadContext& ctx);
