#include "parser/declarations/constant_data.h"

#include <cstring>

#include "core/diagnostic_codes.h"
#include "core/operator_codes.h"
#include "core/statement_records.h"
#include "core/symbol_record.h"
#include "core/temp_file_io.h"
#include "core/type_queries.h"

namespace {

bool IsOperator(const ExprNode& n, uint32_t code) {
    return n.valueClass == ValueOperator && n.value.u32 == code;
}

// *(A + i) with a constant i: the array A and the element's byte offset in it.
const ExprNode* IndexedArray(const ExprNode& n, int64_t& offset) {
    if (!IsOperator(n, OpMul) || n.children.size() != 1) return nullptr;
    const ExprNode& sum = n.children[0];
    if (!IsOperator(sum, OpAdd) || sum.children.size() != 2) return nullptr;
    const ExprNode& index = sum.children[1];
    if (index.valueClass != ValueConstant) return nullptr;
    offset = static_cast<int64_t>(index.value.i32) * SizeOfType(n.type, false);
    return &sum.children[0];
}

// A.m with m a data member: A and m's offset in its class.
const ExprNode* SelectedObject(const ExprNode& n, int64_t& offset) {
    if (n.valueClass != ValueMemberSelection || n.children.size() != 2) return nullptr;
    const SymbolRecord* member = n.children[1].value.symbol;
    if (!member || member->address < 0) return nullptr;
    offset = member->address;
    return &n.children[0];
}

// The member an lvalue selects last, or null.
const SymbolRecord* SelectedMember(const ExprNode& n) {
    if (n.valueClass != ValueMemberSelection || n.children.size() != 2) return nullptr;
    return n.children[1].value.symbol;
}

// Bytes a constant of this type occupies: its fundamental size, else 4.
size_t ConstantWidth(const TypeDesc& type) {
    uint32_t kind = GetBasicTypeCode(type);
    return kind ? SizeOfType(MakeFundamentalType(kind), false) : 4;
}

bool Fail(ErrorRecord& error, uint32_t code) {
    SetErrorAt(error, code, -1, 0, 0);
    return false;
}

bool WithinDataFile(int64_t offset) { return offset >= 0 && offset <= 0x7FFFFFFF; }

bool WriteAt(std::FILE* file, int64_t offset, const void* bytes, size_t n, ErrorRecord& error) {
    if (!WithinDataFile(offset) ||
        !WriteTempFileAt(file, static_cast<uint32_t>(offset), bytes, n))
        return Fail(error, kTempFileWrite);
    return true;
}

// The 4-byte word at `offset`; bytes beyond the end of the file read as 0. A
// short read is an error only when the file reports one.
bool ReadWordAt(std::FILE* file, int64_t offset, uint32_t& word, ErrorRecord& error) {
    if (!WithinDataFile(offset)) return Fail(error, kTempFileWrite);
    uint8_t bytes[4] = {0, 0, 0, 0};
    size_t got = 0;
    TempFileReadResult read = ReadTempFileAt(file, static_cast<uint32_t>(offset), bytes, 4, got);
    if (read == TempFileReadFailed) return Fail(error, kTempFileRead);
    // The seek failed, or earlier bytes did not reach the file.
    if (read != TempFileReadDone) return Fail(error, kTempFileWrite);
    std::memcpy(&word, bytes, 4);
    return true;
}

// A constant assigned to a bit field: the other bits of its word are kept.
bool WriteBitField(const ExprNode& target, const ExprNode& value, std::FILE* file,
                   int64_t offset, ErrorRecord& error) {
    const SymbolRecord* member = SelectedMember(target);
    uint32_t mask = member ? BitFieldMask(*member) : 0xFFFFFFFFu;
    uint32_t word = 0;
    if (!ReadWordAt(file, offset, word, error)) return false;
    word = (word & ~mask) | ((value.value.u32 << LowestSetBit(mask)) & mask);
    return WriteAt(file, offset, &word, 4, error);
}

bool IsBitField(const ExprNode& target, const ExprNode& value) {
    return GetBitFieldWidth(value.type) != 0 || GetBitFieldWidth(target.type) != 0;
}

// The variable an lvalue reaches through constant indices and member
// selections, and the byte offset of the lvalue inside it.
bool ObjectPath(const ExprNode& object, int64_t& offset, const SymbolRecord*& variable) {
    offset = 0;
    const ExprNode* n = &object;
    while (n->valueClass != ValueNamed) {
        int64_t step = 0;
        const ExprNode* inner = IndexedArray(*n, step);
        if (!inner) inner = SelectedObject(*n, step);
        if (!inner) return false;
        offset += step;
        n = inner;
    }
    variable = n->value.symbol;
    return variable != nullptr;
}

}  // namespace

bool ConstantObjectOffset(const ExprNode& object, int64_t& offset) {
    const SymbolRecord* variable = nullptr;
    if (!ObjectPath(object, offset, variable) || variable->address < 0) return false;
    offset += variable->address;
    return true;
}

bool IsConstantInitialisation(const ExprNode& statement) {
    if (statement.kind == StmtZeroFill) return true;
    int64_t offset = 0;
    const SymbolRecord* variable = nullptr;
    if (statement.kind == StmtStringCopy)
        return statement.children.size() == 1 && ObjectPath(statement.children[0], offset, variable);
    return statement.kind == StmtExpression && IsOperator(statement, OpAssign) &&
           statement.children.size() == 2 && statement.children[1].valueClass == ValueConstant &&
           ObjectPath(statement.children[0], offset, variable);
}

bool WriteConstantInitialisation(const ExprNode& statement, std::FILE* file, ErrorRecord& error) {
    if (statement.kind == StmtZeroFill) return true;
    const ExprNode& target = statement.children[0];
    int64_t offset = 0;
    if (!ConstantObjectOffset(target, offset)) return Fail(error, kTempFileWrite);
    if (statement.kind == StmtStringCopy) {
        const std::vector<uint8_t>& bytes = statement.literalBytes;
        const uint8_t nul = 0;
        return WriteAt(file, offset, bytes.data(), bytes.size(), error) &&
               WriteAt(file, offset + static_cast<int64_t>(bytes.size()), &nul, 1, error);
    }
    const ExprNode& value = statement.children[1];
    if (IsBitField(target, value)) return WriteBitField(target, value, file, offset, error);
    return WriteAt(file, offset, &value.value.bits, ConstantWidth(value.type), error);
}
