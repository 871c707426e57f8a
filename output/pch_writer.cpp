// The precompiled-header writer: the whole compile state, section by section,
// assembled in memory and written to the target file in one piece.
#include <algorithm>
#include <cstdio>
#include <map>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/temp_file_io.h"
#include "core/virtual_base_table.h"
#include "core/vtable_slots.h"
#include "output/compile_settings.h"
#include "output/pch_codec.h"
#include "output/pch_state.h"
#include "output/precompiled_header.h"
#include "parser/declarations/storage.h"
#include "preprocessor/preprocessor_state.h"

namespace {

// Neither list has its length in the file. The values lie there in the order in which PchCounters
// and PchFixedReferences return them, so changing that order changes the format. A null entry is
// written as a null reference.
void WriteCountersAndReferences(PchOut& out) {
    for (uint32_t* counter : PchCounters()) out.U32(*counter);
    for (SymbolRecord** fixed : PchFixedReferences()) out.Ref(fixed ? *fixed : nullptr);
}

void WriteStrings(PchOut& out, const std::vector<std::string>& texts) {
    out.U32(static_cast<uint32_t>(texts.size()));
    for (const std::string& t : texts) out.Text(t);
}

// The literals in the order of their offsets, which the reader rebuilds by summing.
void WriteLiterals(PchOut& out) {
    // The map sorts by offset and points to the keys of the pool's own map, so no literal is
    // copied and the pool must stay unchanged until the loop below has ended. For equal offsets
    // emplace keeps the first literal.
    std::map<uint32_t, const std::string*> byOffset;
    for (const auto& [bytes, offset] : LiteralPools.StringLiteralMap)
        byOffset.emplace(offset, &bytes);
    out.U32(static_cast<uint32_t>(byOffset.size()));
    for (const auto& entry : byOffset) out.Text(*entry.second);
}

void WriteFloats(PchOut& out) {
    out.U32(static_cast<uint32_t>(LiteralPools.FloatConstantList.size()));
    for (const FloatConstantEntry& f : LiteralPools.FloatConstantList) {
        out.U32(f.kind);
        // The kind is written first because it fixes the size: 4 bytes for FloatConstantFloat, 8
        // for any other kind.
        out.Raw(f.value, f.kind == FloatConstantFloat ? 4 : 8);
    }
}

void WriteAssemblerTables(PchOut& out) {
    out.U32(static_cast<uint32_t>(LineRecords.size()));
    for (const LineRecord& l : LineRecords) {
        out.U32(l.codePosition);
        out.U32(l.file);
        out.U32(l.line);
    }
    out.U32(static_cast<uint32_t>(RelocationRecords.size()));
    for (const RelocationRecord& r : RelocationRecords) {
        uint32_t target = r.target;
        // Up to PchLastAreaTarget the target is an area number and is stored unchanged. Above it,
        // the target is a record's address plus that limit. An address means nothing in another
        // run, so the record's serial takes its place: serial 5 is stored as PchLastAreaTarget +
        // 5. The entry in RelocationRecords itself keeps the address.
        if (target > PchLastAreaTarget)
            target =
                out.SerialOf(reinterpret_cast<const SymbolRecord*>(target - PchLastAreaTarget)) +
                PchLastAreaTarget;
        for (uint32_t w : {r.position, r.location, target, r.kind, r.addend, r.file, r.line})
            out.U32(w);
    }
}

void WriteClassTables(PchOut& out) {
    out.U32(static_cast<uint32_t>(VtableSlotTable.size()));
    for (const VtableSlot& s : VtableSlotTable) {
        out.Ref(s.function);
        out.U32(s.ownerIndex);
        WritePchRefs(out, s.classPath);
    }
    out.U32(static_cast<uint32_t>(VirtualBaseTable.size()));
    for (int32_t entry : VirtualBaseTable) out.U32(static_cast<uint32_t>(entry));
}

// `size` bytes of a temporary file from its start; bytes the file does not
// hold (objects without initialiser after the last written one) are zero.
// The diagnostic of a failure, or 0: 191 when bytes written to the file
// before did not reach it, else 192.
uint32_t WriteTempFile(PchOut& out, std::FILE* file, uint32_t size) {
    out.U32(size);
    if (size == 0) return 0;
    // Kept as an index because resize can move the buffer. The new bytes start as 0: with a size
    // of 16 and 10 bytes in the file, the last six stay 0.
    size_t at = out.bytes.size();
    out.bytes.resize(at + size, 0);
    if (file && !FlushTempFile(file)) return kTempFileWrite;
    size_t got = 0;
    TempFileReadResult read = ReadTempFileAt(file, 0, out.bytes.data() + at, size, got);
    if (read == TempFileReadDone) return 0;
    return read == TempFileWriteFailed ? kTempFileWrite : kTempFileRead;
}

void WriteMacros(PchOut& out) {
    // Sorted by name, so the order in the file does not depend on how the table iterates. Sorting
    // pointers leaves the entries where they are.
    std::vector<const MacroEntry*> entries;
    for (const MacroEntry& e : MacroTable) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(),
              [](const MacroEntry* a, const MacroEntry* b) { return a->first < b->first; });
    out.U32(static_cast<uint32_t>(entries.size()));
    for (const MacroEntry* e : entries) {
        out.Text(e->first);
        out.U32(static_cast<uint32_t>(e->second.file));
        out.U32(static_cast<uint32_t>(e->second.line));
        WriteStrings(out, e->second.parameters);
        WriteStrings(out, e->second.body);
    }
}

bool Failed(ErrorRecord& error, uint32_t code) {
    // The result is false in every case, so a caller can report and leave in one statement. The
    // target file's name is added for kTargetFileWrite alone.
    SetErrorAt(error, code, -1, 0, 0);
    error.firstText = code == kTargetFileWrite ? TargetFileName : std::string();
    ReportDiagnostic(error);
    return false;
}

}  // namespace

bool WritePrecompiledHeader(ErrorRecord& error) {
    // Everything is gathered in `out`, and the target file is touched in the last step. A
    // temporary file that cannot be read ends the function before any byte of the target is
    // written.
    PchOut out;
    out.Raw(PchMagic, sizeof PchMagic);
    out.U32(PchVersion);
    out.U32(DebugInfoSwitch ? 1 : 0);
    WritePchScopeTree(out, GlobalSpace);
    WriteCountersAndReferences(out);
    WriteStrings(out, Preprocessor.fileNames);
    WriteLiterals(out);
    WriteFloats(out);
    WriteAssemblerTables(out);
    WriteClassTables(out);
    uint32_t failure = WriteTempFile(out, CodeTempFile, CurrentCompile.CodePosition);
    // Once `failure` is set the remaining files are skipped, so the first failure is the one
    // reported.
    if (!failure) failure = WriteTempFile(out, DataTempFile, Storage.WritableDataSize);
    if (!failure) failure = WriteTempFile(out, ConstDataTempFile, Storage.ReadOnlyDataSize);
    if (failure) return Failed(error, failure);
    WriteMacros(out);
    WritePchScope(out, GlobalSpace);
    WritePchNodes(out, CurrentCompile.GlobalConstructorList);
    WritePchNodes(out, CurrentCompile.GlobalDestructorList);
    // fwrite may leave bytes in the stream's buffer, so a full disk can show up as late as fflush;
    // both results count. A null target file leads to the same diagnostic.
    if (!TargetFile ||
        std::fwrite(out.bytes.data(), 1, out.bytes.size(), TargetFile) != out.bytes.size() ||
        std::fflush(TargetFile) != 0)
        return Failed(error, kTargetFileWrite);
    return true;
}
