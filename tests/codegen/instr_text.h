// Instruction lists as assembler-like text lines, for tests that check the
// exact sequences the code generators produce.
#pragma once
#include <string>
#include <vector>

#include "codegen/instr_list.h"

namespace asmtest {

// "PUSH EBP", "INC dword [EBP+EAX*1-20484]", "JNZ -14", "JMP L5", "L5:",
// "U7:" (a user label, by its label number), "-" for a deleted record.
std::string InstrText(const AsmInstruction& r);
// Every record of the list; with skipLabels, label and deleted records are left out.
std::vector<std::string> ListText(const InstrList& list, bool skipLabels = false);

}  // namespace asmtest
