/*
 * Follows control and register values through one function by instruction index and address,
 * asking the instruction set's table what each instruction does. The predecessor lists are built
 * first, and the backward search for definitions walks them; the loop queries work on addresses
 * alone and take the loops found here. Results point into the function or disassembly passed in,
 * so that must outlive them.
 */
#include "data_flow.h"

#include <algorithm>
#include <set>

#include "verdict_text.h"

namespace suite {
namespace {

// The test that leaves [head, end) forwards: a conditional branch out, or
// a jump out that a conditional branch in the range can skip.
const Instruction* exit_test(const Function& fn, const Isa& isa, uint64_t head, uint64_t end) {
  const Instruction* tested = nullptr;
  const Instruction* jump_out = nullptr;
  for (const auto& insn : fn.instructions) {
    if (insn.address < head || insn.address >= end) continue;
    bool conditional = matches(isa.conditional_branch, insn);
    // A conditional branch out settles it at once; the other form, a conditional branch over a
    // jump out, needs the whole range read. `end` is the closing jump's own address, so only
    // targets past it leave.
    if (conditional && insn.target && *insn.target > end) return &insn;
    if (conditional && !tested) tested = &insn;
    if (!jump_out && matches(isa.jump, insn) && insn.target && *insn.target > end) jump_out = &insn;
  }
  // With the jump out first, no test decides whether it is taken, so the loop has no exit test.
  return tested && jump_out && tested->address < jump_out->address ? tested : nullptr;
}

}  // namespace

// A call still falls through to the next instruction. A target outside the function gets no edge,
// and a conditional branch to the next instruction lists its index twice.
std::vector<std::vector<size_t>> predecessors(const Function& fn, const Isa& isa) {
  const auto& code = fn.instructions;
  std::vector<std::vector<size_t>> out(code.size());
  std::map<uint64_t, size_t> index;
  for (size_t i = 0; i < code.size(); ++i) index[code[i].address] = i;
  for (size_t i = 0; i < code.size(); ++i) {
    const Instruction& insn = code[i];
    if (is_data(insn)) continue;
    bool ends = matches(isa.ret, insn) || matches(isa.indirect_jump, insn) || matches(isa.jump, insn);
    if (!ends && i + 1 < code.size()) out[i + 1].push_back(i);
    if (insn.target && (matches(isa.jump, insn) || matches(isa.conditional_branch, insn)))
      if (auto t = index.find(*insn.target); t != index.end()) out[t->second].push_back(i);
  }
  return out;
}

// `preds` must come from the same `fn`. The walk starts at the predecessors, not at `at` itself,
// so in a loop `at` can be found as its own definition.
Reaching reaching(const Function& fn, const std::vector<std::vector<size_t>>& preds, size_t at,
                  const std::string& reg, const Isa& isa) {
  Reaching out;
  std::set<size_t> seen;
  std::vector<size_t> work = preds[at];
  if (work.empty()) out.unknown = "nothing comes before " + quote(fn.instructions[at]);
  while (!work.empty()) {
    size_t q = work.back();
    work.pop_back();
    // Without this a loop in the code would keep the walk going forever.
    if (!seen.insert(q).second) continue;
    const Instruction& insn = fn.instructions[q];
    if (is_call(insn, isa)) {
      // Only this path ends here: definitions found on others stay, and a later reason overwrites
      // this one, so a caller needs both fields.
      out.unknown = "the call " + quote(insn) + " comes between";
      continue;
    }
    auto written = registers_written(insn, isa);
    if (std::find(written.begin(), written.end(), reg) != written.end()) {
      out.definitions.push_back(q);
      continue;
    }
    if (preds[q].empty()) out.unknown = reg + " is not set in " + fn.name + " before it is used";
    work.insert(work.end(), preds[q].begin(), preds[q].end());
  }
  std::sort(out.definitions.begin(), out.definitions.end());
  return out;
}

std::optional<bool> read_first(const std::vector<Instruction>& code, size_t from, size_t to, const std::regex& reg,
                               const Isa& isa) {
  for (size_t k = from; k < to && k < code.size(); ++k) {
    const Instruction& insn = code[k];
    if (is_data(insn)) continue;
    if (is_call(insn, isa)) break;
    auto ops = insn.operand_list();
    if (ops.empty()) continue;
    size_t destination = writes_last(insn, isa) ? ops.size() - 1 : 0;
    bool mentioned = false, read = false;
    for (size_t i = 0; i < ops.size(); ++i) {
      if (!std::regex_search(ops[i], reg)) continue;
      mentioned = true;
      // In `add x0, x0, #1` the second operand makes x0 read although the first writes it. A lone
      // operand counts as read, as does a destination that is a memory operand, since its register
      // gives the address.
      if (i != destination || ops.size() == 1 || ops[i].find(isa.memory_open) != std::string::npos ||
          matches(isa.all_operands_read, insn))
        read = true;
    }
    if (mentioned) return read;
  }
  return std::nullopt;
}

void OwnAddresses::step(const Instruction& insn) {
  const std::string text = insn.text();
  std::smatch m;
  if (pending_ && isa_.x86 && std::regex_search(text, m, isa_.x86->pops_into)) {
    // A call to 0x1005, the pop there into %ebx and an add of 0x2ffb leave %ebx at 0x4000. A
    // negative immediate wraps in the unsigned sum and so subtracts.
    values_[m[1].str()] = *pending_;
  } else if (std::regex_search(text, m, isa_.adds_immediate) && values_.contains(m[2].str())) {
    values_[m[2].str()] += static_cast<uint64_t>(parse_number(m[1].str(), isa_));
  }
  // The return address is on offer to the very next instruction only.
  pending_.reset();
  if (is_pc_fetch(insn, isa_)) pending_ = insn.target;
}

std::optional<uint64_t> OwnAddresses::value(const std::string& reg) const {
  auto it = values_.find(reg);
  return it == values_.end() ? std::nullopt : std::optional<uint64_t>(it->second);
}

const DataObject* data_reached(const Instruction& insn, const MemoryAccess& access, const OwnAddresses& own,
                               const Disassembly& code, const Isa& isa) {
  if (insn.target)
    if (const DataObject* o = code.object_at(*insn.target)) return o;
  auto base = own.value(access.base);
  if (!base || access.operand.empty()) return nullptr;
  size_t open = access.operand.find(isa.memory_open);
  // With the base at 0x4000, `0x20(%ebx)` gives 0x4020, and `(%ebx)`, with nothing before the
  // parenthesis, 0x4000.
  int64_t displacement = open == 0 ? 0 : parse_number(access.operand.substr(0, open), isa);
  return code.object_at(*base + static_cast<uint64_t>(displacement));
}

std::vector<Loop> loops(const Function& fn, const Isa& isa) {
  std::vector<Loop> out;
  for (const auto& insn : fn.instructions) {
    // Only a target strictly before the branch and still inside the function makes a loop; an
    // instruction that jumps to itself does not.
    if (!insn.target || *insn.target >= insn.address || *insn.target < fn.address) continue;
    if (matches(isa.conditional_branch, insn))
      out.push_back({&insn, *insn.target});
    else if (matches(isa.jump, insn) && exit_test(fn, isa, *insn.target, insn.address))
      out.push_back({&insn, *insn.target, true});
  }
  return out;
}

const Instruction* jump_into_test(const Function& fn, const Isa& isa, const Loop& loop) {
  for (const auto& insn : fn.instructions) {
    if (insn.address >= loop.head) break;
    // A jump to the head itself is plain entry, so it does not count; a jump to the closing branch
    // does, as the test may be that branch alone.
    if ((matches(isa.jump, insn) || matches(isa.conditional_branch, insn)) && insn.target &&
        *insn.target > loop.head && *insn.target <= loop.branch->address)
      return &insn;
  }
  return nullptr;
}

bool first_branch_leaves(const Function& fn, const Isa& isa, const Loop& loop) {
  for (const auto& insn : fn.instructions) {
    if (insn.address < loop.head || insn.address >= loop.branch->address) continue;
    if (matches(isa.conditional_branch, insn) && insn.target && *insn.target > loop.branch->address) return true;
    // Any earlier branch that stays inside, a plain jump or a call means the loop does work before
    // it tests.
    if (matches(isa.conditional_branch, insn) || matches(isa.jump, insn) || is_call(insn, isa)) break;
  }
  return false;
}

}  // namespace suite
