// The two ends of the precompiled-header encoding: a writer that assembles the
// file in memory and numbers records as it meets them, and a reader over the
// file's bytes that checks every field against what is left and against the
// record table before anything is built from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "output/pch_layout.h"

struct PchOut {
    std::vector<uint8_t> bytes;
    // Serial number of every record of the tree (the null record is 0).
    std::unordered_map<const SymbolRecord*, uint32_t> serials;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U32(uint32_t v);
    void Raw(const void* data, size_t size);
    void Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size()));
        Raw(text.data(), text.size());
    }
    void Ref(const SymbolRecord* r) { U32(SerialOf(r)); }
    uint32_t SerialOf(const SymbolRecord* r) const;
};

// Why a load failed: the diagnostic the reader gives.
enum PchFailure : uint32_t {
    PchFine = 0,
    PchTruncated = 265,     // the file ends inside a field or cannot hold a count
    PchDamaged = 266,       // a value no writer produces (serial, range, size)
    PchWrongVersion = 267,  // another version, or made with the other debug setting
};

struct PchIn {
    const uint8_t* next = nullptr;
    const uint8_t* end = nullptr;
    // Records by serial number; entry 0 is null.
    std::vector<SymbolRecord*> objects;
    PchFailure failure = PchFine;
    uint32_t typeNesting = 0;
    // The category and base of every type read, checked once every record's
    // kind is known.
    std::vector<std::pair<uint32_t, const SymbolRecord*>> typeBases;

    size_t Left() const { return static_cast<size_t>(end - next); }
    // Each returns false, with the failure set, when the field cannot be read.
    bool U8(uint8_t& v);
    bool U32(uint32_t& v);
    bool I32(int32_t& v);
    bool Raw(void* data, size_t size);
    bool Text(std::string& text);
    // A list's count, refused when the rest of the file cannot hold that many
    // entries of at least `minEntryBytes` each.
    bool Count(uint32_t& n, size_t minEntryBytes);
    // A serial number turned into its record through the object table.
    bool Ref(SymbolRecord*& r);
    bool Fail(PchFailure why);
};

// Builds a tree in pre-order below `root`, which has `count` children to come:
// `append` (parent) adds an empty child and returns it, `enter` (child, count
// out) reads the child and the number of its own children. No recursion, and
// children are added one by one as they are read, so what is allocated
// follows what the file really holds. A parent's child list only grows
// between its children, when no frame points into it.
template <typename Node, typename Append, typename Enter>
bool ReadPreOrder(Node& root, uint32_t count, Append append, Enter enter) {
    struct Frame {
        Node* node;
        uint32_t left;  // children still to read
    };
    std::vector<Frame> pending{{&root, count}};
    while (!pending.empty()) {
        Frame& top = pending.back();
        if (top.left == 0) {
            pending.pop_back();
            continue;
        }
        --top.left;
        Node& child = append(*top.node);
        if (!enter(child, count)) return false;
        pending.push_back({&child, count});
    }
    return true;
}

// Saved token lists (text, file, line, column, continued flag).
void WritePchTokens(PchOut& out, const std::vector<Token>& tokens);
bool ReadPchTokens(PchIn& in, std::vector<Token>& tokens);
// Lists of record references.
void WritePchRefs(PchOut& out, const std::vector<SymbolRecord*>& refs);
bool ReadPchRefs(PchIn& in, std::vector<SymbolRecord*>& refs);

// Types, parameter lists and node trees.
void WritePchTypedRecord(PchOut& out, const TypeDesc& type);
void WritePchRecordVector(PchOut& out, const std::vector<ParamDesc>& parameters);
void WritePchNode(PchOut& out, const ExprNode& node);
void WritePchNodes(PchOut& out, const std::vector<ExprNode>& nodes);
bool ReadPchTypedRecord(PchIn& in, TypeDesc& type);
bool ReadPchRecordVector(PchIn& in, std::vector<ParamDesc>& parameters);
bool ReadPchNode(PchIn& in, ExprNode& node);
// Appends the stored list of trees to `nodes`.
bool ReadPchNodes(PchIn& in, std::vector<ExprNode>& nodes);

// The record tree's shape (child counts in pre-order), numbering the records.
void WritePchScopeTree(PchOut& out, const SymbolRecord& root);
// Creates the children below `root` and enters `root` (as `rootEntry`) and
// every record made into the object table.
bool ReadPchScopeTree(PchIn& in, SymbolRecord& root, SymbolRecord* rootEntry);
// The records' contents, in the same pre-order. Reading sets each child's
// parent; the children of `root` get `rootParent`.
void WritePchScope(PchOut& out, const SymbolRecord& root);
bool ReadPchScope(PchIn& in, SymbolRecord& root, SymbolRecord* rootParent);
