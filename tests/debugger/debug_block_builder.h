// A debug block laid out byte by byte as the target file's debug part holds
// it, and a fake memory map of the debugged process to serve it from.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/vorel.h"

namespace dbg {

// Type words of a variable: modifiers, then a base word (a type index for a class or enum).
constexpr uint32_t Ptr = 0xFFFFFFF4;
constexpr uint32_t Ref = 0xFFFFFFF3;
constexpr uint32_t Arr = 0xFFFFFFF2;   // then the count
constexpr uint32_t Bits = 0xFFFFFFF1;  // then the width; the mask word follows the type
constexpr uint32_t Void = 0;
constexpr uint32_t Bool = 0xFFFFFFFF;
constexpr uint32_t Char = 0xFFFFFFFE;
constexpr uint32_t Int = 0xFFFFFFFA;
constexpr uint32_t UInt = 0xFFFFFFF9;
constexpr uint32_t Float = 0xFFFFFFF6;
constexpr uint32_t Double = 0xFFFFFFF5;

constexpr uint32_t Static = 1;  // storage words
constexpr uint32_t Plain = 2;
constexpr uint32_t Cdecl = 1;   // calling conventions
constexpr uint32_t Stdcall = 2;
constexpr uint32_t NoSection = 0;

struct BaseWords {
    uint32_t typeIndex;
    uint8_t isVirtual;
    uint32_t offset;  // sub-object offset, or the virtual-base table index
};

class DebugBlockBuilder {
public:
    using Children = std::function<void()>;

    DebugBlockBuilder() {
        Word(1);
        OpenChildren();
    }

    // Each returns the record's type index (the global space is 1).
    uint32_t Namespace(const std::string& name, const Children& children = {}) {
        uint32_t index = Begin(2);
        Name(name);
        WithChildren(children);
        return index;
    }
    uint32_t Class(const std::string& name, uint32_t size, bool virtualPointer,
                   const std::vector<BaseWords>& bases, const Children& members = {}) {
        uint32_t index = Begin(3);
        Name(name);
        Word(size);
        Byte(virtualPointer ? 1 : 0);
        Word(static_cast<uint32_t>(bases.size()));
        for (const BaseWords& b : bases) {
            Word(b.typeIndex);
            Byte(b.isVirtual);
            Word(b.offset);
        }
        WithChildren(members);
        return index;
    }
    // The section word is written when it is not NoSection; the mask when the
    // type is a bit field.
    uint32_t Variable(const std::string& name, uint32_t storage, uint32_t address,
                      uint32_t section, const std::vector<uint32_t>& type, uint32_t mask = 0) {
        uint32_t index = Begin(4);
        Name(name);
        Word(storage);
        Word(address);
        if (section != NoSection) Word(section);
        for (uint32_t w : type) Word(w);
        if (!type.empty() && type[0] == Bits) Word(mask);
        return index;
    }
    uint32_t Function(const std::string& name, uint32_t storage, uint32_t convention,
                      uint32_t start, uint32_t size, const Children& children = {}) {
        uint32_t index = Begin(5);
        Name(name);
        Word(storage);
        Word(convention);
        Word(start);
        Word(size);
        WithChildren(children);
        return index;
    }
    uint32_t Enum(const std::string& name,
                  const std::vector<std::pair<std::string, int32_t>>& enumerators) {
        uint32_t index = Begin(6);
        Name(name);
        Word(static_cast<uint32_t>(enumerators.size()));
        for (const auto& e : enumerators) {
            Name(e.first);
            Word(static_cast<uint32_t>(e.second));
        }
        return index;
    }
    uint32_t Block(uint32_t start, uint32_t size, const Children& children = {}) {
        uint32_t index = Begin(7);
        Word(start);
        Word(size);
        WithChildren(children);
        return index;
    }

    // The index the next record will take.
    uint32_t NextIndex() const { return nextIndex_; }
    // The finished block: the global space's record count patched in.
    std::vector<uint8_t> Finish() {
        std::vector<uint8_t> out = bytes_;
        Patch(out, open_.front().first, open_.front().second);
        return out;
    }

    // Raw pieces, for blocks that are damaged on purpose.
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    void Byte(uint8_t b) { bytes_.push_back(b); }
    void Name(const std::string& s) {
        Word(static_cast<uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    // Counts one more record in the enclosing list without writing it.
    void CountRecord() { ++open_.back().second; }

private:
    uint32_t Begin(uint32_t kind) {
        CountRecord();
        Word(kind);
        return nextIndex_++;
    }
    void OpenChildren() {
        open_.push_back({bytes_.size(), 0});
        Word(0);
    }
    void WithChildren(const Children& children) {
        OpenChildren();
        if (children) children();
        Patch(bytes_, open_.back().first, open_.back().second);
        open_.pop_back();
    }
    static void Patch(std::vector<uint8_t>& bytes, size_t at, uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(w >> (8 * i));
    }

    std::vector<uint8_t> bytes_;
    std::vector<std::pair<size_t, uint32_t>> open_;  // count position, records counted
    uint32_t nextIndex_ = 2;
};

// The debugged process's memory: mapped regions; every read is logged.
class FakeMemory {
public:
    void Map(uint32_t base, std::vector<uint8_t> bytes) { regions_[base] = std::move(bytes); }
    void Map(uint32_t base, uint32_t size) { regions_[base] = std::vector<uint8_t>(size, 0); }
    void Unmap() { regions_.clear(); }
    void Put(uint32_t address, const void* data, uint32_t size) {
        uint8_t* at = Find(address, size);
        if (at) std::memcpy(at, data, size);
    }
    void Put32(uint32_t address, uint32_t value) { Put(address, &value, 4); }
    bool Read(uint32_t address, void* buffer, uint32_t size) {
        reads.push_back({address, size});
        uint8_t* at = Find(address, size);
        if (!at) return false;
        if (size) std::memcpy(buffer, at, size);
        return true;
    }
    // Whether any read touched [address, address + size).
    bool WasRead(uint32_t address, uint32_t size) const {
        for (const auto& r : reads)
            if (r.first < address + size && address < r.first + r.second) return true;
        return false;
    }

    std::vector<std::pair<uint32_t, uint32_t>> reads;

    // The ReadMemoryCallback over `Current`.
    static FakeMemory* Current;
    static int32_t VOREL_CDECL Reader(uint32_t address, void* buffer, uint32_t size) {
        return Current && Current->Read(address, buffer, size) ? 1 : 0;
    }

private:
    uint8_t* Find(uint32_t address, uint32_t size) {
        auto it = regions_.upper_bound(address);
        if (it == regions_.begin()) return nullptr;
        --it;
        uint64_t offset = address - it->first;
        if (offset + size > it->second.size()) return nullptr;
        return it->second.data() + offset;
    }
    std::map<uint32_t, std::vector<uint8_t>> regions_;
};

inline FakeMemory* FakeMemory::Current = nullptr;

}  // namespace dbg
