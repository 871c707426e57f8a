// The precompiled-header reader. The whole file is read and checked into an
// image of its own first; only a file that passed every check is moved into
// the compile state, so a failed load leaves that state as it was.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/temp_file_io.h"
#include "core/virtual_base_table.h"
#include "core/vtable_slots.h"
#include "output/output_services.h"
#include "output/pch_codec.h"
#include "output/pch_state.h"
#include "output/relocation_pass.h"
#include "parser/declarations/storage.h"
#include "preprocessor/macros.h"

namespace {

// A run of the file's bytes (a temporary file's contents).
struct ByteRun {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Everything a file holds, before it becomes the compile state.
struct PchImage {
    SymbolRecord root;  // the global space's contents and children
    uint32_t counters[PchCounterCount] = {};
    SymbolRecord* fixed[PchFixedReferenceCount] = {};
    std::vector<std::string> fileNames;
    std::vector<std::string> literals;
    std::vector<FloatConstantEntry> floats;
    std::vector<LineRecord> lines;
    std::vector<RelocationRecord> relocations;
    std::vector<VtableSlot> slots;
    std::vector<int32_t> virtualBases;
    ByteRun code, data, constData;
    std::vector<std::pair<std::string, MacroDef>> macros;
    std::vector<ExprNode> construction, destruction;
};

// Counter indexes of the section sizes; the last three are also the sizes
// that the three byte runs must match.
constexpr size_t ZeroFilledSizeCounter = 3;
constexpr size_t WritableSizeCounter = 5;
constexpr size_t ReadOnlySizeCounter = 7;
constexpr size_t CodePositionCounter = 9;

bool ReadWholeFile(std::FILE* file, std::vector<uint8_t>& bytes) {
    uint8_t chunk[16384];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return !std::ferror(file);
}

// Magic, version and the debug-information switch the file was made with.
PchFailure ReadHeader(PchIn& in) {
    uint8_t magic[sizeof PchMagic];
    uint32_t version = 0, debug = 0;
    if (!in.Raw(magic, sizeof magic)) return PchTruncated;
    if (std::memcmp(magic, PchMagic, sizeof magic) != 0) return PchDamaged;
    if (!in.U32(version)) return PchTruncated;
    if (version != PchVersion) return PchWrongVersion;
    if (!in.U32(debug)) return PchTruncated;
    if (debug > 1) return PchDamaged;
    // Frames and code in the file were laid out for that setting.
    if (debug != (DebugInfoSwitch ? 1u : 0u)) return PchWrongVersion;
    return PchFine;
}

bool ReadStrings(PchIn& in, std::vector<std::string>& texts) {
    uint32_t n = 0;
    if (!in.Count(n, 4)) return false;
    texts.resize(n);
    for (std::string& t : texts)
        if (!in.Text(t)) return false;
    return true;
}

bool ReadFloats(PchIn& in, std::vector<FloatConstantEntry>& floats) {
    uint32_t n = 0, offset = 0;
    if (!in.Count(n, 8)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        FloatConstantEntry f{offset, FloatConstantFloat, {}};
        uint32_t kind = 0;
        if (!in.U32(kind)) return false;
        f.kind = kind == FloatConstantFloat ? FloatConstantFloat : FloatConstantDouble;
        uint32_t size = f.kind == FloatConstantFloat ? 4 : 8;
        if (!in.Raw(f.value, size)) return false;
        offset += size;
        floats.push_back(f);
    }
    return true;
}

bool ReadAssemblerTables(PchIn& in, PchImage& image) {
    uint32_t n = 0;
    if (!in.Count(n, sizeof(LineRecord))) return false;
    image.lines.resize(n);
    for (LineRecord& l : image.lines)
        if (!in.U32(l.codePosition) || !in.U32(l.file) || !in.U32(l.line)) return false;
    if (!in.Count(n, sizeof(RelocationRecord))) return false;
    image.relocations.resize(n);
    for (RelocationRecord& r : image.relocations) {
        for (uint32_t* w :
             {&r.position, &r.location, &r.target, &r.kind, &r.addend, &r.file, &r.line})
            if (!in.U32(*w)) return false;
        if (r.target <= PchLastAreaTarget) continue;
        uint32_t serial = r.target - PchLastAreaTarget;
        if (serial >= in.objects.size()) return in.Fail(PchDamaged);
        r.target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in.objects[serial])) +
                   PchLastAreaTarget;
    }
    return true;
}

bool ReadClassTables(PchIn& in, PchImage& image) {
    uint32_t n = 0;
    if (!in.Count(n, 12)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        image.slots.emplace_back();
        VtableSlot& s = image.slots.back();
        if (!in.Ref(s.function) || !in.U32(s.ownerIndex) || !ReadPchRefs(in, s.classPath))
            return false;
    }
    if (!in.Count(n, 4)) return false;
    image.virtualBases.resize(n);
    for (int32_t& e : image.virtualBases)
        if (!in.I32(e)) return false;
    return true;
}

// A byte run whose size must equal the counter that the file stored for it.
bool ReadByteRun(PchIn& in, ByteRun& run, uint32_t expected) {
    if (!in.U32(run.size)) return false;
    if (run.size != expected) return in.Fail(PchDamaged);
    if (in.Left() < run.size) return in.Fail(PchTruncated);
    run.data = in.next;
    in.next += run.size;
    return true;
}

bool ReadMacros(PchIn& in, PchImage& image) {
    uint32_t n = 0;
    if (!in.Count(n, 20)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        image.macros.emplace_back();
        auto& [name, def] = image.macros.back();
        if (!in.Text(name) || !in.I32(def.file) || !in.I32(def.line) ||
            !ReadStrings(in, def.parameters) || !ReadStrings(in, def.body))
            return false;
        // The writer stores the names in ascending order, each once.
        if (i > 0 && !(image.macros[i - 1].first < name)) return in.Fail(PchDamaged);
    }
    return true;
}

// Sections 3 to 19 in their order.
bool ReadSections(PchIn& in, PchImage& image) {
    if (!ReadPchScopeTree(in, image.root, &GlobalSpace)) return false;
    for (uint32_t& c : image.counters)
        if (!in.U32(c)) return false;
    for (SymbolRecord*& r : image.fixed)
        if (!in.Ref(r)) return false;
    if (!ReadStrings(in, image.fileNames) || !ReadStrings(in, image.literals) ||
        !ReadFloats(in, image.floats) || !ReadAssemblerTables(in, image) ||
        !ReadClassTables(in, image) ||
        !ReadByteRun(in, image.code, image.counters[CodePositionCounter]) ||
        !ReadByteRun(in, image.data, image.counters[WritableSizeCounter]) ||
        !ReadByteRun(in, image.constData, image.counters[ReadOnlySizeCounter]) ||
        !ReadMacros(in, image) || !ReadPchScope(in, image.root, &GlobalSpace) ||
        !ReadPchNodes(in, image.construction) || !ReadPchNodes(in, image.destruction))
        return false;
    if (image.root.kind != SymGlobalSpace || in.Left() != 0) return in.Fail(PchDamaged);
    return true;
}

bool WithinRange(uint64_t first, uint64_t count, uint64_t size) { return first + count <= size; }

bool IsFunction(const SymbolRecord& r) {
    return r.kind == SymVariable && !r.type.modifiers.empty() &&
           r.type.modifiers[0].kind == ModFunction;
}

// A record that code can refer to, so that the relocation pass finds it a
// section: code, or a variable in one of the data sections or outside the unit.
bool CodeMayReferTo(const SymbolRecord& r) {
    if (SymbolCountsAsCode(r)) return true;
    uint32_t section = StorageSection(r);
    return r.kind == SymVariable &&
           (r.address == -1 || (section >= SectionWritableData && section <= SectionReadOnlyImage));
}

bool RelocationFits(const RelocationRecord& r, uint32_t codeSize) {
    if (r.kind > RelocRelative8) return false;
    if (r.target > PchLastAreaTarget &&
        !CodeMayReferTo(*reinterpret_cast<const SymbolRecord*>(
            static_cast<uintptr_t>(r.target - PchLastAreaTarget))))
        return false;
    uint32_t width = r.kind == RelocLabelRelative8 || r.kind == RelocRelative8 ? 1 : 4;
    return r.location != RelocInCodeArea || WithinRange(r.position, width, codeSize);
}

// The tables' entries against one another: positions inside the code,
// relocations and slots naming what code can refer to, slot paths that lead
// somewhere.
bool TablesAgree(const PchImage& image) {
    uint32_t codeSize = image.code.size;
    for (const LineRecord& l : image.lines)
        if (l.codePosition > codeSize) return false;
    for (const RelocationRecord& r : image.relocations)
        if (!RelocationFits(r, codeSize)) return false;
    for (const VtableSlot& s : image.slots) {
        if (s.function && !IsFunction(*s.function)) return false;
        if (!s.classPath.empty() && s.ownerIndex >= s.classPath.size()) return false;
        for (const SymbolRecord* c : s.classPath)
            if (!c) return false;
    }
    std::vector<std::string> sorted;
    for (const std::string& l : image.literals) sorted.push_back(l);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// The kinds of record a type of each category names.
bool BaseKindFits(uint32_t category, uint32_t kind) {
    switch (category) {
    case CategoryRecord: return kind == SymClass || kind == SymEnum || kind == SymFailedInstance;
    case CategoryTemplateParameter: return kind == SymTemplateTypeParam;
    default: return kind == SymClassTemplate || kind == SymFunctionTemplate;
    }
}

bool TypeBasesFit(const PchIn& in) {
    for (const auto& [category, base] : in.typeBases)
        if (!BaseKindFits(category, base->kind)) return false;
    return true;
}

// A base's slot and virtual-base blocks lie inside those of the class, which
// is where the class's own copies of them are looked up.
bool BlockInside(const SymbolRecord* base, uint64_t slot, uint64_t virtualBase,
                 const SymbolRecord& cls) {
    return base->kind == SymClass && WithinRange(slot, base->slotCount, cls.slotCount) &&
           WithinRange(virtualBase, base->virtualBaseEntryCount, cls.virtualBaseEntryCount);
}

bool ClassAgrees(const SymbolRecord& r, const PchImage& image) {
    if (!WithinRange(r.firstSlot, r.slotCount, image.slots.size()) ||
        !WithinRange(r.firstVirtualBaseEntry, r.virtualBaseEntryCount, image.virtualBases.size()))
        return false;
    if (r.state == StateDeclared) return true;
    for (const BaseEntry& b : r.bases) {
        if (!BlockInside(b.baseClass, b.slotIndex, b.virtualBaseIndex, r)) return false;
        if (b.primarySlotIndex != -1 &&
            !BlockInside(b.baseClass, static_cast<uint32_t>(b.primarySlotIndex), b.virtualBaseIndex,
                         r))
            return false;
    }
    for (const auto& [base, p] : r.virtualBaseMap)
        if (!BlockInside(base, p.slotPosition, p.virtualBasePosition, r)) return false;
    return true;
}

// The size of the data section a variable's storage word names; 0 for a
// word that names none.
size_t DataSectionCounter(uint32_t section) {
    switch (section) {
    case SectionWritableData: return WritableSizeCounter;
    case SectionZeroFilled: return ZeroFilledSizeCounter;
    case SectionReadOnlyImage: return ReadOnlySizeCounter;
    default: return 0;
    }
}

// A variable's storage: a data section (its word 2 to 4), or 0 for one in a
// frame, in a class or outside the unit. A placed variable of static storage
// (at namespace scope, or static) lies inside its data section; code and the
// symbol tables refer to it by that word.
bool VariableAgrees(const SymbolRecord& r, bool namespaceScope, const PchImage& image) {
    size_t section = DataSectionCounter(StorageSection(r));
    if (section == 0 && StorageSection(r) != 0) return false;
    if (r.address == -1) return true;
    if (section == 0) return !namespaceScope && (r.flags & FlagStatic) == 0;
    return r.address >= 0 && static_cast<uint32_t>(r.address) <= image.counters[section];
}

// Each record's ranges in the tables, the code and the data sections. An
// address of -1 is a function or variable not placed (yet).
bool RecordAgrees(const SymbolRecord& r, bool namespaceScope, const PchImage& image) {
    if (r.kind == SymClass) return ClassAgrees(r, image);
    bool code = IsFunction(r) || r.kind == SymBlock;
    if (r.kind == SymVariable && !code) return VariableAgrees(r, namespaceScope, image);
    if (!code || r.address == -1) return true;
    return r.address >= 0 &&
           WithinRange(static_cast<uint32_t>(r.address), CodeSize(r), image.code.size);
}

// Every record below the root: only the root is a global space.
bool RecordsAgree(const PchImage& image) {
    std::vector<std::pair<const SymbolRecord*, bool>> pending;  // a record, at namespace scope
    for (const SymbolRecord& child : image.root.children) pending.emplace_back(&child, true);
    while (!pending.empty()) {
        auto [r, namespaceScope] = pending.back();
        pending.pop_back();
        if (r->kind == SymGlobalSpace || !RecordAgrees(*r, namespaceScope, image)) return false;
        for (const SymbolRecord& child : r->children)
            pending.emplace_back(&child, r->kind == SymNamespace);
    }
    return true;
}

// Appends the stored bytes to a temporary file.
bool AppendRun(std::FILE* file, const ByteRun& run) {
    return run.size == 0 || AppendToTempFile(file, run.data, run.size);
}

void RestoreTables(PchImage& image) {
    size_t i = 0;
    for (uint32_t* counter : PchCounters()) *counter = image.counters[i++];
    i = 0;
    for (SymbolRecord** fixed : PchFixedReferences()) {
        if (fixed) *fixed = image.fixed[i];
        ++i;
    }
    LiteralPools.StringLiteralAreaSize = 0;
    for (const std::string& l : image.literals) {
        LiteralPools.StringLiteralMap.emplace(l, LiteralPools.StringLiteralAreaSize);
        LiteralPools.StringLiteralAreaSize += static_cast<uint32_t>(l.size()) + 1;
    }
    LiteralPools.FloatConstantAreaSize = 0;
    for (const FloatConstantEntry& f : image.floats) {
        LiteralPools.FloatConstantList.push_back(f);
        LiteralPools.FloatConstantAreaSize += f.kind == FloatConstantFloat ? 4 : 8;
    }
    LineRecords.insert(LineRecords.end(), image.lines.begin(), image.lines.end());
    RelocationRecords = std::move(image.relocations);
    for (VtableSlot& s : image.slots) VtableSlotTable.push_back(std::move(s));
    VirtualBaseTable = std::move(image.virtualBases);
}

// Macros the unit defined before the #include name its own files, which now
// follow the loaded ones. A macro the file also defines keeps the unit's
// definition, as a second #define of it would.
void RestoreMacros(PchImage& image, int32_t loadedFiles) {
    for (MacroEntry& e : MacroTable) e.second.file += loadedFiles;
    for (auto& [name, def] : image.macros) MacroTable.emplace(std::move(name), std::move(def));
}

void RestoreSymbolTree(PchImage& image) {
    SymbolRecord& root = image.root;
    GlobalSpace.children.splice(GlobalSpace.children.end(), root.children);
    GlobalSpace.usingDirectives.insert(GlobalSpace.usingDirectives.end(),
                                       root.usingDirectives.begin(), root.usingDirectives.end());
    GlobalSpace.recordList.insert(GlobalSpace.recordList.end(), root.recordList.begin(),
                                  root.recordList.end());
    GlobalSpace.enumerators.insert(GlobalSpace.enumerators.end(), root.enumerators.begin(),
                                   root.enumerators.end());
    RebuildChildNameMap(GlobalSpace, true);
    for (ExprNode& n : image.construction)
        CurrentCompile.GlobalConstructorList.push_back(std::move(n));
    for (ExprNode& n : image.destruction)
        CurrentCompile.GlobalDestructorList.push_back(std::move(n));
}

bool Fail(ErrorRecord& error, uint32_t code) {
    SetErrorAt(error, code, -1, 0, 0);
    error.firstText = code == kTempFileWrite ? std::string() : std::string(PchPath ? PchPath : "");
    return false;
}

}  // namespace

bool ReadPrecompiledHeader(std::FILE* file, ErrorRecord& error,
                           std::vector<std::string>& fileNames) {
    std::vector<uint8_t> bytes;
    if (!file || !ReadWholeFile(file, bytes)) return Fail(error, kPchRead);
    PchIn in;
    in.next = bytes.data();
    in.end = bytes.data() + bytes.size();
    PchFailure header = ReadHeader(in);
    if (header != PchFine) return Fail(error, header);

    PchImage image;
    in.objects.push_back(nullptr);
    if (!ReadSections(in, image)) return Fail(error, in.failure ? in.failure : PchDamaged);
    if (!TablesAgree(image) || !RecordsAgree(image) || !TypeBasesFit(in))
        return Fail(error, kPchInvalid);

    // The temporary files first: they are the only part that can fail.
    if (!AppendRun(CodeTempFile, image.code) || !AppendRun(DataTempFile, image.data) ||
        !AppendRun(ConstDataTempFile, image.constData))
        return Fail(error, kTempFileWrite);
    RestoreTables(image);
    RestoreMacros(image, static_cast<int32_t>(image.fileNames.size()));
    RestoreSymbolTree(image);
    fileNames.insert(fileNames.end(), image.fileNames.begin(), image.fileNames.end());
    return true;
}
