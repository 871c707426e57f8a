// The head of a declaration, its decl-specifier sequence: storage-class and function specifiers, const and
// volatile, extern "C" and the one type specifier that every declaration,
// parameter, type-id and typedef begins with.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"

// The specifiers read; 0x1..0x100 equal the SymbolRecord flag bits. At most one
// bit of the storage/function group is set. The cv bits never leave the reader.
enum DeclSpecifierFlags : uint32_t {
    SpecExplicit = FlagExplicit,
    SpecVirtual = FlagVirtual,
    SpecExtern = FlagExtern,
    SpecInline = FlagInline,
    SpecAuto = FlagAuto,
    SpecRegister = FlagRegister,
    SpecMutable = FlagMutable,
    SpecStatic = FlagStatic,
    SpecCLinkage = FlagCLinkage,
    SpecConst = 0x200,
    SpecVolatile = 0x400,
};
constexpr uint32_t SpecStorageGroup = SpecExplicit | SpecVirtual | SpecExtern | SpecAuto |
                                      SpecRegister | SpecMutable | SpecStatic | SpecCLinkage;

// Reads the specifiers in any order into `flags` and the type they give into
// `type` (category 0 when none was written). `emptyListFlag` lets "()" count
// as the parameter list of a constructor; `className` is the enclosing class's
// name while its members are declared (else null); `parameterFlag` admits auto
// and register in a parameter.
ParseOutcome ReadDeclSpecifierSequence(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                                       uint32_t& flags, std::vector<Token>& consumed,
                                       uint8_t emptyListFlag, const char* className,
                                       uint8_t parameterFlag);

// A run of signed/unsigned/long/short/void/bool/char/int/float/double into *kind.
ParseOutcome ReadFundamentalTypeSpecifiers(ErrorRecord& error, uint32_t* kind,
                                           std::vector<Token>& consumed);

// The keyword of the last specifier of `flags & mask` in the order explicit,
// virtual, inline, auto, register, mutable, extern (also extern "C"), static;
// null when none is set.
const char* LastSpecifierKeyword(uint32_t flags, uint32_t mask);
