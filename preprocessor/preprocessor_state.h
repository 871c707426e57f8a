// PreprocessorState: everything the preprocessor knows between two tokens.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/error_record.h"
#include "core/token.h"
#include "preprocessor/macros.h"
#include "preprocessor/source_buffer.h"

// One open source file.
struct SourceFile {
    SourceBuffer input;           // opened "rb"
    int32_t fileIndex = 0;        // 1-based into fileNames
    int32_t line = 1;             // of the next character
    int32_t column = 0;
};

// The states of one file's open conditional groups: 1 taken #if/#ifdef/#ifndef/#elif,
// 2 taken #else.
using ConditionalStack = std::vector<int32_t>;

constexpr size_t MaxIncludeDepth = 128;

struct PreprocessorState {
    ErrorRecord error;                       // every preprocessing error is written here
    std::vector<std::string> fileNames;      // the FileNameList: index k is entry k-1
    std::deque<SourceFile> includeStack;     // the top is the file being read
    std::deque<ConditionalStack> conditionalStacks;  // one per include-stack entry
    std::vector<Token> pushBackStack;        // last element comes out first
    // The last tokens the source files delivered, kept so that giving the same
    // tokens back only moves `heldNext` back over them; held[heldNext..] come
    // out after the push-back stack and before the lexer is run again.
    std::vector<Token> held;
    size_t heldNext = 0;
    const std::vector<Token>* replaySource = nullptr;  // saved tokens being replayed
    int32_t replayIndex = 0;
    std::vector<Token> replayPushBack;
    uint8_t atLineStart = 1;
    uint8_t continuedLine = 0;
    uint8_t expandMacros = 1;
    MacroEntry* pendingMacro = nullptr;      // the macro the lexer just reported
    MacroDef* macroBeingDefined = nullptr;
    // Set by a failed expansion on a directive line whose function-like macro
    // had nothing after its name on the line: the name, which #define makes
    // its body an alias of. Empty after any other expansion.
    std::string aliasTarget;
};

extern PreprocessorState Preprocessor;

// The file being read: the top of the include stack (which must not be empty).
inline SourceFile& CurrentSourceFile(PreprocessorState& state) { return state.includeStack.back(); }
