// Units compiled from files with the preprocessor's state kept to the end (so
// the macros and file names can be saved), precompiled headers written and
// loaded, and a compact dump of the compile state to compare two compiles by.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/assembler.h"
#include "codegen/literal_pools.h"
#include "core/virtual_base_table.h"
#include "core/vtable_slots.h"
#include "declarations/unit_fixture.h"
#include "output/compile_settings.h"
#include "output/file_bytes.h"
#include "output/output_services.h"
#include "output/precompiled_header.h"
#include "parser/declarations/storage.h"

namespace pch {

inline std::string ResolvedHeader;
extern "C" inline int32_t VOREL_CDECL ResolveToHeader(const char*, const char*, char* buffer,
                                                      int32_t) {
    std::strcpy(buffer, ResolvedHeader.c_str());
    return 1;
}

// "name:line" of a position, by file name so that two compiles that number
// their files differently compare equal.
inline std::string Where(int32_t file, int32_t line) {
    const std::vector<std::string>& names = Preprocessor.fileNames;
    std::string name = file >= 1 && static_cast<size_t>(file) <= names.size()
                           ? names[static_cast<size_t>(file) - 1]
                           : "#" + std::to_string(file);
    return name.substr(name.find_last_of('_') + 1) + ":" + std::to_string(line);
}

inline std::string NameOf(const SymbolRecord* r) {
    if (!r) return "-";
    std::string path = r->name;
    for (const SymbolRecord* p = r->parent; p && p != &GlobalSpace; p = p->parent)
        path = p->name + "::" + path;
    return path;
}

inline std::string TypeText(const TypeDesc& t) {
    std::string out;
    TypeToExternalName(out, t, true);
    return out;
}

inline void DumpNode(const ExprNode& n, std::ostringstream& out) {
    out << "(" << n.kind << " " << n.valueClass << " " << TypeText(n.type) << " ";
    if (n.valueClass == ValueNamed)
        out << NameOf(n.value.symbol);
    else if (n.valueClass == ValueConstant || n.valueClass == ValueOperator)
        out << n.value.bits;
    out << " " << n.text << " "
        << Where(static_cast<int32_t>(n.file), static_cast<int32_t>(n.line));
    for (const ExprNode& c : n.children) DumpNode(c, out);
    out << ")";
}

// The storage word where it is a number or a record that the file keeps.
inline std::string SectionWord(const SymbolRecord& r) {
    switch (r.kind) {
    case SymClass: return r.state == 0 ? NameOf(r.sectionWord.record) : "";
    case SymUsingDeclaration: return NameOf(r.sectionWord.record);
    default: return std::to_string(r.sectionWord.word);
    }
}

inline void DumpRecord(const SymbolRecord& r, const std::string& indent,
                       std::vector<std::string>& out) {
    std::ostringstream s;
    s << indent << r.kind << " " << r.name << " @" << Where(r.definitionFile, r.definitionLine)
      << " access " << r.access << " state " << r.state << " address " << r.address << " second "
      << r.secondWord << " flags " << r.flags << " section " << SectionWord(r) << " type "
      << TypeText(r.type) << " slots " << r.firstSlot << "+" << r.slotCount << " vbases "
      << r.firstVirtualBaseEntry << "+" << r.virtualBaseEntryCount << " size "
      << r.sizeWithoutVirtualBases << " tokens " << r.savedTokens.size() << "/"
      << r.secondSavedTokens.size() << " default " << r.defaultAccess << " union " << r.unionFlag
      << " hasvbases " << int(r.hasVirtualBases);
    for (uint32_t position : r.slotPositions) s << " slotpos " << position;
    if (r.valueNode.kind != NodeEmpty) {
        s << " value";
        DumpNode(r.valueNode, s);
    }
    for (const BaseEntry& b : r.bases)
        s << " base " << NameOf(b.baseClass) << "," << b.offsetOrVirtualIndex << "," << b.slotIndex
          << "," << b.primarySlotIndex << "," << b.virtualBaseIndex << "," << int(b.isVirtual);
    for (const EnumeratorEntry& e : r.enumerators) s << " enumerator " << e.name << "=" << e.value;
    for (const SymbolRecord* m : r.recordList) s << " list " << NameOf(m);
    for (const SymbolRecord* m : r.usingDirectives) s << " using " << NameOf(m);
    // A resolved friend is its record alone.
    for (const FriendRecord& f : r.friends)
        if (f.resolved)
            s << " friend " << NameOf(f.resolved);
        else
            s << " friend " << f.kind << "/" << f.name << "/" << NameOf(f.scope) << "/"
              << f.functionModifier.parameters.size();
    std::map<std::string, const VirtualBasePlacement*> placements;
    for (const auto& [base, p] : r.virtualBaseMap) placements.emplace(NameOf(base), &p);
    for (const auto& [name, p] : placements)
        s << " vbase " << name << "," << p->offset << "," << p->slotPosition << ","
          << p->virtualBasePosition;
    if (r.pendingBody) {
        s << " body";
        for (const ExprNode& n : r.pendingBody->statements) DumpNode(n, s);
    }
    out.push_back(s.str());
    for (const SymbolRecord& c : r.children) DumpRecord(c, indent + "  ", out);
}

// The symbol tree, the tables, the counters, the macros and the data bytes.
inline std::vector<std::string> DumpState() {
    std::vector<std::string> out;
    DumpRecord(GlobalSpace, "", out);
    std::ostringstream s;
    s << "counters " << AnonymousNameCounter << " " << CurrentCompile.LabelCounter << " "
      << CurrentCompile.StaticGuardCount << " " << Storage.ZeroFilledDataSize << "/"
      << Storage.ZeroFilledDataFreeBits << " " << Storage.WritableDataSize << "/"
      << Storage.WritableDataFreeBits << " " << Storage.ReadOnlyDataSize << "/"
      << Storage.ReadOnlyDataFreeBits << " " << CurrentCompile.CodePosition << " new "
      << NameOf(CurrentCompile.DefaultNewFunction) << " main "
      << NameOf(CurrentCompile.MainFunctionSymbol);
    for (const VtableSlot& slot : VtableSlotTable) {
        s << " slot " << NameOf(slot.function) << "/" << slot.ownerIndex;
        for (const SymbolRecord* c : slot.classPath) s << "," << NameOf(c);
    }
    for (int32_t v : VirtualBaseTable) s << " vbase " << v;
    for (const auto& [bytes, offset] : LiteralPools.StringLiteralMap)
        s << " literal " << bytes << "@" << offset;
    for (const FloatConstantEntry& f : LiteralPools.FloatConstantList)
        s << " float " << f.kind << "@" << f.offset;
    s << " relocations " << RelocationRecords.size() << " lines " << LineRecords.size();
    for (const ExprNode& n : CurrentCompile.GlobalConstructorList) DumpNode(n, s);
    for (const ExprNode& n : CurrentCompile.GlobalDestructorList) DumpNode(n, s);
    out.push_back(s.str());
    std::map<std::string, const MacroDef*> macros;
    for (const MacroEntry& e : MacroTable) macros.emplace(e.first, &e.second);
    for (const auto& [name, def] : macros) {
        std::string line = "macro " + name + " @" + Where(def->file, def->line);
        for (const std::string& p : def->parameters) line += " param " + p;
        for (const std::string& b : def->body) line += " " + b;
        out.push_back(line);
    }
    return out;
}

// The lines of `got` and `want` that differ, each side's own marked.
inline std::vector<std::string> Differences(const std::vector<std::string>& got,
                                            const std::vector<std::string>& want) {
    std::vector<std::string> out;
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        std::string g = i < got.size() ? got[i] : "<none>",
                    w = i < want.size() ? want[i] : "<none>";
        if (g != w) {
            out.push_back("got  " + g);
            out.push_back("want " + w);
        }
    }
    return out;
}

// The first `size` bytes of a temporary file.
inline std::vector<uint8_t> TempFileBytes(std::FILE* file, uint32_t size) {
    std::vector<uint8_t> bytes(size, 0);
    if (!file || size == 0) return bytes;
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    size_t got = std::fread(bytes.data(), 1, size, file);
    (void)got;
    std::fseek(file, 0, SEEK_END);
    return bytes;
}

using files::FileBytes;

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class PchTest : public units::UnitTest {
protected:
    void SetUp() override {
        units::UnitTest::SetUp();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of the same test at the same time apart.
        base_ = ::testing::TempDir() + "vorel_pch_" + std::to_string(getpid()) + "_" +
                test->test_suite_name() + "_" + test->name();
        ResolvedHeader = Path("header.h");
        IncludeResolver = ResolveToHeader;
        declarationCodeFile_ = CodeTempFile;
        ResetAll();
    }
    void TearDown() override {
        ResetAll();
        IncludeResolver = nullptr;
        for (const std::string& p : made_) std::remove(p.c_str());
        units::UnitTest::TearDown();
    }

    std::string Path(const std::string& name) {
        std::string p = base_ + "_" + name;
        if (std::find(made_.begin(), made_.end(), p) == made_.end()) made_.push_back(p);
        return p;
    }

    // Every table the driver empties, the preprocessor and the temporary
    // files; the precompiled-header settings off, the debug switch `debugInfo`.
    void ResetAll() {
        StopReplay();
        ResetPreprocessor();
        units::ResetAsTheDriverDoes();
        ResetLiteralPools();
        RelocationRecords.clear();
        LineRecords.clear();
        units::Delivery.clear();
        // The declaration fixture closes the code file it opened itself.
        for (std::FILE** f : {&DataTempFile, &CodeTempFile, &ConstDataTempFile}) {
            if (*f && *f != declarationCodeFile_) std::fclose(*f);
            *f = std::tmpfile();
        }
        PchHeaderName = nullptr;
        PchPath = nullptr;
        CurrentCompile.PchIncludeAllowed = 0;
        CurrentCompile.PchLoaded = 0;
        DebugInfoSwitch = debugInfo;
        AnonymousNameCounter = 0;
    }

    // Lexes the file `name` holding `text` with the precompiled-header switch
    // for its first token raised, then runs the unit loop over its tokens. The
    // preprocessor keeps its macros and file names until the next reset.
    ParseOutcome CompileFile(const std::string& name, const std::string& text) {
        std::string path = Path(name);
        WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        tokens_.clear();
        CurrentCompile.PchIncludeAllowed = 1;
        if (!OpenMainSourceFile(path.c_str())) return ParseEnd;
        while (NextParserToken(tokens_)) {
        }
        CurrentCompile.PchIncludeAllowed = 0;
        saved_ = BeginTokenReplay(tokens_);
        replaying_ = true;
        return units::RunUnitLoop();
    }

    // Compiles the header as a unit of its own and writes its precompiled
    // header; the path of the file.
    std::string CreatePch(const std::string& header) {
        ResetAll();
        EXPECT_EQ(CompileFile("header.h", header), ParseParsed);
        EXPECT_TRUE(units::Delivery.empty()) << units::Reports()[0];
        std::string path = Path("header.pch");
        EXPECT_TRUE(WritePch(path));
        ResetAll();
        return path;
    }

    // Writes the compile state as a precompiled header to `path`.
    static bool WritePch(const std::string& path) {
        TargetFileName = path;
        TargetFile = std::fopen(path.c_str(), "wb+");
        ErrorRecord error;
        bool written = WritePrecompiledHeader(error);
        if (TargetFile) std::fclose(TargetFile);
        TargetFile = nullptr;
        return written;
    }

    // Loads the precompiled header at `path` as the #include hand-off does,
    // with the file names set aside; the reader's error in `error`.
    static bool LoadPch(const std::string& path, ErrorRecord& error,
                        std::vector<std::string>& names) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        bool loaded = ReadPrecompiledHeader(f, error, names);
        std::fclose(f);
        return loaded;
    }

    // The next compile loads `pch` at the #include of the header.
    void UsePch(const std::string& pch) {
        pchPath_ = pch;
        PchHeaderName = ResolvedHeader.c_str();
        PchPath = pchPath_.c_str();
    }

    void StopReplay() {
        if (replaying_) EndTokenReplay(saved_);
        replaying_ = false;
    }

    uint8_t debugInfo = 0;  // the debug-information switch of every compile and load

private:
    std::string base_;
    std::string pchPath_;
    std::vector<std::string> made_;
    std::FILE* declarationCodeFile_ = nullptr;  // the code file the declaration fixture opened
    std::vector<Token> tokens_;
    SavedTokenReplay saved_;
    bool replaying_ = false;
};

}  // namespace pch
