// What an instruction of a disassembly does, read with its instruction
// set's table (isa_table.h): whether it is data inside the code, a call, an
// indirect jump; which function it calls; which memory it reads or writes
// and through which register; which registers it writes; which bits a mask
// keeps; and the constants a function forms whole. The shape properties,
// the jump-table search and the ground truth read instructions through
// these, never through a pattern of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "disassembly.h"
#include "isa_table.h"

namespace suite {

// Whether the pattern matches anywhere in the instruction's text.
bool matches(const std::regex& pattern, const Instruction& insn);

// How many of the function's instructions the pattern matches.
size_t count_matching(const Function& fn, const std::regex& pattern);

// A number as the disassembler prints it: "0x1c", "7", "-20".
int64_t parse_number(const std::string& s);
// The same, as the family's disassembler prints numbers: hex without "0x"
// where the family says so ("-14", "7c"), else as above.
int64_t parse_number(const std::string& s, const Isa& isa);

// Whether the "instruction" is data inside the code (".word", ".short").
bool is_data(const Instruction& insn);

// A call of the next instruction (or the one after a delay slot) inside the
// same function: the instruction-set idiom that puts the code's own address
// in the return-address register, not a call of anything.
bool is_pc_fetch(const Instruction& insn, const Isa& isa);

// A call of a function: neither a pc fetch nor a GOT-base instruction.
bool is_call(const Instruction& insn, const Isa& isa);

// Whether the instruction is an indirect jump of the instruction set (the
// jump_table shape's test).
bool is_indirect_jump(const Instruction& insn, const Isa& isa);

// The name a call or jump goes to, or "" when it goes through a register
// or into the middle of a function.
std::string callee(const Instruction& insn);

// Whether the instruction writes its last operand: the family's order
// (destination_last), save for the instructions that write their first.
bool writes_last(const Instruction& insn, const Isa& isa);

// The GOT pointer that a function sets from its own address as it starts
// (the table's own_base_high and own_base_low: Alpha's gp), given the
// function's address and its first two instructions; nothing where they
// do not set it.
std::optional<uint64_t> own_base(uint64_t address, const Instruction* first, const Instruction* second, const Isa& isa);
std::optional<uint64_t> own_base(const Function& fn, const Isa& isa);

// The addresses a function forms from its own GOT pointer (base_high, then
// base_low on the register it set), with the instruction completing each.
std::vector<std::pair<uint64_t, const Instruction*>> base_relative_addresses(const Function& fn, const Isa& isa);

// Reads the branch targets of a disassembly as the instruction set means
// them: a jump through a register keeps no target where the address
// printed after it is only a hint (hinted_jump), and a call of a function
// past the instructions that set its own GOT pointer (its address plus 8)
// is named by the function, its target the address it enters at.
void resolve_targets(Disassembly& code, const Isa& isa);

// The call instructions of a function in address order, as the shape
// checks count them, each with the function it calls ("puts" for a call of
// puts@plt) or "" for a call through a register or into the middle of a
// function. A call that only fetches the code's own address (of the next
// instruction) is none; a call of a pc thunk is listed.
struct CallInstruction {
  uint64_t address = 0;
  std::string callee;
};
std::vector<CallInstruction> call_instructions(const Function& fn, const Isa& isa);

// Whether the function derives a base from its own address: a pc-relative
// or GOT-base instruction, or a call of its own next instruction.
bool derives_own_address(const Function& fn, const Isa& isa);

// The memory an instruction reads or writes: whether it loads or stores,
// the register that addresses it ("" without one) and the operand as
// printed ("0x20(%ebx)", "[x0], #4"; "" for an indexed form that the
// instruction set spells without brackets).
struct MemoryAccess {
  bool load = false, store = false;
  std::string base;
  std::string operand;
};
std::optional<MemoryAccess> memory_access(const Instruction& insn, const Isa& isa);

// A memory operand taken apart: "0x28(%rax)", "*0x28(%rax)", "[r4, #20]",
// "[x0]"; indexed when a second register adds to the base. Nothing for an
// operand that is no memory operand, or has a segment or symbol before it.
struct MemoryOperand {
  std::string base;
  int64_t displacement = 0;
  bool indexed = false;
};
std::optional<MemoryOperand> memory_operand(std::string op, const Isa& isa);

// The whole register that a register's name is part of (%rax of %eax, x3
// of w3), without an indirect call's '*'.
std::string canonical_register(std::string name, const Isa& isa);

// The registers an instruction writes, in operand order: a load's every
// register operand besides the address (ARM's ldrd, AArch64's ldp), else
// its destination (a register list counts whole: pop {r4, r5}).
std::vector<std::string> registers_written(const Instruction& insn, const Isa& isa);

// The kept bits of a mask instruction, shifted down to bit 0 (the index
// may be scaled in the same instruction: "and $0x1c" keeps 7 of index*4).
std::optional<uint64_t> mask_of(const Instruction& insn, const Isa& isa);
// The mask that the instruction at `k` keeps the index's bits with: its own
// (mask_of), or, where it ands with a register (M68kQuirks::register_mask), the
// constant a nearby instruction before it put in that register
// (M68kQuirks::register_constant: m68k's `moveq #7,%d1; andl %d1,%d0`).
std::optional<uint64_t> mask_at(const std::vector<Instruction>& code, size_t k, const Isa& isa);

// Every constant the function forms whole, with the instruction that
// completes it: immediates, high/low pairs, and data words in the code.
std::vector<std::pair<uint64_t, const Instruction*>> absolute_constants(const Function& fn, const Isa& isa);

}  // namespace suite
