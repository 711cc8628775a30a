// Where control and values go inside one function of a disassembly, as the
// shape checks follow them: which instructions control comes from into
// each one, which instructions' value of a register reaches a use, whether
// a register is read before it is written, which registers hold an address
// from the code's own position (and so which data object a load through
// one reaches), and the function's loops. What an instruction does comes
// from instruction_facts.h; nothing here spells an instruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "disassembly.h"
#include "instruction_facts.h"
#include "isa_table.h"

namespace suite {

// Where control comes from into each instruction of a function: the one
// before it unless that one never falls through, and each branch to it.
std::vector<std::vector<size_t>> predecessors(const Function& fn, const Isa& isa);

// The instructions whose value of `reg` can reach instruction `at`,
// walking back along every path; `unknown` says why some path has none
// that this function shows (it starts at the function's entry, or a call
// on the way may have changed the register).
struct Reaching {
  std::vector<size_t> definitions;
  std::string unknown;
};
Reaching reaching(const Function& fn, const std::vector<std::vector<size_t>>& preds, size_t at,
                  const std::string& reg, const Isa& isa);

// Whether the register that `reg` names is read before it is written in
// instructions [from, to), up to the next call (after which argument and
// result registers hold the callee's values): true when read first, false
// when written first, nothing when not mentioned. The destination is the
// first operand, or the last where the instruction set writes it last; a
// register inside a memory operand is read as an address.
std::optional<bool> read_first(const std::vector<Instruction>& code, size_t from, size_t to, const std::regex& reg,
                               const Isa& isa);

// The addresses that registers hold from the code's own position, at each
// instruction: a call of the next instruction whose return address a pop
// takes, moved by adds of immediates (i386 PIC code's GOT base). Step it
// through a function's instructions in order.
class OwnAddresses {
 public:
  explicit OwnAddresses(const Isa& isa) : isa_(isa) {}
  void step(const Instruction& insn);
  std::optional<uint64_t> value(const std::string& reg) const;

 private:
  const Isa& isa_;
  std::optional<uint64_t> pending_;
  std::map<std::string, uint64_t> values_;
};

// The data object a memory access reaches at a known address: one the
// disassembler resolved (a pc-relative operand), or a displacement from a
// register that holds an address from the code's own position.
const DataObject* data_reached(const Instruction& insn, const MemoryAccess& access, const OwnAddresses& own,
                               const Disassembly& code, const Isa& isa);

struct Loop {
  const Instruction* branch;  // the backward branch that closes it
  uint64_t head;
  bool tested_at_head = false;  // closed by a plain jump back to a test that leaves the loop
};

// The loops that a test can end: a backward conditional branch, or a plain
// jump back to a head whose loop a conditional branch leaves (the form of a
// loop tested at its head, as some compilers make even unoptimised).
std::vector<Loop> loops(const Function& fn, const Isa& isa);

// The jump placed before the loop's head that enters the loop at its test.
const Instruction* jump_into_test(const Function& fn, const Isa& isa, const Loop& loop);

// Whether the loop's first branch leaves it: a loop tested at its head.
bool first_branch_leaves(const Function& fn, const Isa& isa, const Loop& loop);

}  // namespace suite
