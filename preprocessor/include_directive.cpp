// #include: the file name, the host's include resolver, the include stack and
// the hand-off to a precompiled header.
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/internal_names.h"
#include "preprocessor/directives.h"
#include "preprocessor/lexer.h"
#include "preprocessor/preprocessor_state.h"

namespace {

constexpr size_t ResolvedPathSize = 512;

constexpr int32_t QuotedInclude = 1;
constexpr int32_t AngleInclude = 2;

// Reads the file name in "..." or <...> after #include. The kind is 1 for a
// quoted and 2 for an angle-bracket name.
bool ReadIncludeName(PreprocessorState& state, const Token& directive, std::string& name,
                     int32_t& kind) {
    int32_t r = SkipBlanksAndComments(state);
    if (r == LexedError) return false;
    SourceFile& file = CurrentSourceFile(state);
    if (r == 1 || file.line != directive.line)
        return StoreErrorAtToken(state.error, kMissingFileName, directive, false);
    int32_t c = ReadSourceChar(file.input);
    if (c == SourceReadError) {
        StoreReadFailure(state);
        return false;
    }
    if (c == SourceEndOfFile)
        return StoreErrorAtToken(state.error, kMissingFileName, directive, false);
    file.column += SourceCharWidth(c);
    if (c != '"' && c != '<') return FailAtCurrent(state, kBadFileNameForm);
    kind = c == '"' ? QuotedInclude : AngleInclude;
    int32_t closing = c == '"' ? '"' : '>';
    for (;;) {
        c = ReadSourceChar(file.input);
        if (c == SourceReadError) {
            StoreReadFailure(state);
            return false;
        }
        if (c == SourceEndOfFile || c == SourceNewline)
            return FailAtCurrent(state, kUnterminatedLiteral);
        if (IsIllegalSourceByte(c)) {
            StoreIllegalCharacter(state, c);
            return false;
        }
        file.column += SourceCharWidth(c);
        if (c == closing) break;
        name += static_cast<char>(c & 0xFF);
        if (c > 255) name += static_cast<char>(c >> 8);
    }
    if (name.empty()) return FailAtCurrent(state, kEmptyFileName);
    return true;
}

// Asks the host for the path of `name`; the buffer is NUL-terminated here
// whatever the host wrote into it.
bool ResolveInclude(PreprocessorState& state, const std::string& name, int32_t kind,
                    std::string& path) {
    char buffer[ResolvedPathSize] = {};
    int32_t index = CurrentSourceFile(state).fileIndex;
    const char* current = index >= 1 && static_cast<size_t>(index) <= state.fileNames.size()
                              ? state.fileNames[static_cast<size_t>(index) - 1].c_str()
                              : "";
    bool found = IncludeResolver && HostSaidTrue(IncludeResolver(current, name.c_str(), buffer, kind));
    buffer[ResolvedPathSize - 1] = '\0';
    if (!found) {
        FailAtCurrent(state, kIncludeNotFound);
        state.error.firstText = name;
        return false;
    }
    path = buffer;
    return true;
}

// Loads the precompiled header in place of the #include: its file names go in
// front of the list and every open file's index moves up by their number.
bool HandOffToPrecompiledHeader(PreprocessorState& state, const Token& directive) {
    std::vector<std::string> aside;
    aside.swap(state.fileNames);
    bool ok = IncludePrecompiledHeader(state.error, state.fileNames);
    int32_t loaded = static_cast<int32_t>(state.fileNames.size());
    state.fileNames.insert(state.fileNames.end(), aside.begin(), aside.end());
    if (!ok) {  // the loader's error, placed at the directive, whose file has moved up too
        state.error.file = directive.file + loaded;
        state.error.line = static_cast<uint32_t>(directive.line);
        state.error.column = static_cast<uint32_t>(directive.column);
        return false;
    }
    for (SourceFile& file : state.includeStack) file.fileIndex += loaded;
    state.atLineStart = 1;
    return true;
}

// The FileNameList index (from 1) of a path, appended when it is new; paths
// that differ only in ASCII letter case are the same file.
int32_t FileIndexOf(PreprocessorState& state, const std::string& path) {
    for (size_t i = 0; i < state.fileNames.size(); ++i)
        if (EqualNoCase(state.fileNames[i].c_str(), path.c_str())) return static_cast<int32_t>(i) + 1;
    state.fileNames.push_back(path);
    return static_cast<int32_t>(state.fileNames.size());
}

}  // namespace

bool IncludePrecompiledHeader(ErrorRecord& error, std::vector<std::string>& fileNames) {
    if (!CurrentCompile.PchIncludeAllowed) {
        SetErrorAt(error, kPchNotFirst, -1, 0, 0);
        error.firstText = PchHeaderName ? PchHeaderName : "";
        return false;
    }
    std::FILE* file = PchPath ? std::fopen(PchPath, "rb") : nullptr;
    if (!file) {
        SetErrorAt(error, kPchOpen, -1, 0, 0);
        error.firstText = PchPath ? PchPath : "";
        return false;
    }
    SetErrorAt(error, 0, -1, 0, 0);
    bool ok = PrecompiledHeaderReader && PrecompiledHeaderReader(file, error, fileNames);
    std::fclose(file);
    if (ok) {
        CurrentCompile.PchIncludeAllowed = 0;
        CurrentCompile.PchLoaded = 1;
        return true;
    }
    if (error.code == 0) {  // a failure always carries its diagnostic
        SetErrorAt(error, kPchRead, -1, 0, 0);
        error.firstText = PchPath;
    }
    return false;
}

bool ProcessInclude(PreprocessorState& state, const Token& directive) {
    state.expandMacros = 1;
    std::string name;
    int32_t kind = QuotedInclude;
    if (!ReadIncludeName(state, directive, name, kind)) return false;
    std::string path;
    if (!ResolveInclude(state, name, kind, path)) return false;
    if (state.includeStack.size() >= MaxIncludeDepth) return FailAtCurrent(state, kIncludeTooDeep);
    if (!CheckNothingFollows(state, kTextAfterFileName)) return false;

    if (PchHeaderName && *PchHeaderName && EqualNoCase(PchHeaderName, path.c_str()))
        return HandOffToPrecompiledHeader(state, directive);

    SourceFile file;
    if (!file.input.Open(path.c_str())) {
        SetErrorAt(state.error, kIncludeOpen, -1, 0, 0);
        state.error.firstText = name;
        return false;
    }
    file.fileIndex = FileIndexOf(state, path);
    state.includeStack.push_back(std::move(file));
    state.conditionalStacks.emplace_back();
    state.atLineStart = 1;
    return true;
}
