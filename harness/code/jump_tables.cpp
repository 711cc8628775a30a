#include "jump_tables.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "hex.h"
#include "instruction_facts.h"

namespace suite {
namespace {

int64_t sign_extend(uint64_t v, unsigned size) {
  if (size >= 8) return static_cast<int64_t>(v);
  const unsigned bits = size * 8;
  const uint64_t sign = uint64_t{1} << (bits - 1);
  return static_cast<int64_t>((v ^ sign) - sign);
}

// One way to read entries: size, form, how to turn an entry into a target.
struct Reading {
  Reading(unsigned size, std::string form, bool is_signed = true, unsigned scale = 1, uint64_t base = 0,
          std::string base_name = "")
      : size(size), form(std::move(form)), is_signed(is_signed), scale(scale), base(base), base_name(std::move(base_name)) {}
  unsigned size = 4;
  std::string form;
  bool is_signed = true;
  unsigned scale = 1;
  uint64_t base = 0;  // code-relative, base-relative
  std::string base_name;

  uint64_t target(uint64_t table, uint64_t entry) const {
    if (form == "absolute") return entry;
    int64_t e = is_signed ? sign_extend(entry, size) : static_cast<int64_t>(entry);
    uint64_t from = form == "table-relative" ? table : base;
    return from + static_cast<uint64_t>(e * static_cast<int64_t>(scale));
  }
};

struct Context {
  const Function& fn;
  const Isa& isa;
  const ProgramMemory& memory;
  std::set<uint64_t> boundaries;  // instruction starts inside the function
  std::map<uint64_t, uint64_t> data;  // data inside the function's code (a table placed there): start -> end
};

bool lands(const Context& c, uint64_t target) { return c.boundaries.count(target & c.isa.code_address_mask) > 0; }

// The entries of a table at `table` read one way, while each one leads to
// an instruction of the function (and, for a table in the code, while it
// lies in the function's data).
std::vector<uint64_t> run_at(const Context& c, uint64_t table, const Reading& r, bool in_code) {
  std::vector<uint64_t> targets;
  for (uint64_t at = table;; at += r.size) {
    uint64_t entry = 0;
    if (in_code && !std::any_of(c.data.begin(), c.data.end(),
                                [&](const auto& d) { return at >= d.first && at + r.size <= d.second; }))
      break;
    if (!read_entry(c.memory, at, r.size, entry)) break;
    uint64_t t = r.target(table, entry);
    if (!lands(c, t)) break;
    targets.push_back(t & c.isa.code_address_mask);
  }
  return targets;
}

// Addresses the function forms: those its disassembler names for an
// instruction that is no branch or call, and such a page address plus the
// immediate added to it in the next few instructions (AArch64's adrp/add).
std::set<uint64_t> formed_addresses(const Function& fn, const Isa& isa) {
  std::set<uint64_t> out;
  const auto& code = fn.instructions;
  for (size_t i = 0; i < code.size(); ++i) {
    const Instruction& insn = code[i];
    if (!insn.target || insn.mnemonic.starts_with('.') || std::regex_search(insn.text(), isa.call) ||
        std::regex_search(insn.text(), isa.jump) || std::regex_search(insn.text(), isa.conditional_branch))
      continue;
    auto ops = insn.operand_list();
    bool completed = false;  // a page address whose low part is added next stands for the sum alone
    for (size_t k = i + 1; !ops.empty() && k < code.size() && k <= i + 3; ++k) {
      auto next = code[k].operand_list();
      if (next.size() == 3 && next[1] == ops[0] && next[2].starts_with("#0x") && !code[k].target) {
        out.insert(*insn.target + std::stoull(next[2].substr(3), nullptr, 16));
        completed = true;
        break;
      }
    }
    if (!completed) out.insert(*insn.target);
  }
  return out;
}

// Code addresses inside the function that it forms without jumping there:
// the bases a code-relative table's entries are added to.
std::set<uint64_t> code_bases(const Function& fn, uint64_t end, const Isa& isa) {
  std::set<uint64_t> out;
  for (uint64_t a : formed_addresses(fn, isa))
    if (a >= fn.address && a < end) out.insert(a);
  return out;
}

// The most entries the range test before a jump lets through: the
// constant of the nearest comparison before it, plus one (`cmp $0x7,%edi;
// ja` lets 0 to 7 through); none where no comparison with a constant
// stands within a few instructions, or the index is masked after it (a
// register bound, a masked index).
std::optional<size_t> range_cap(const Function& fn, const Instruction& jump, const Isa& isa) {
  // "$0x7" (AT&T), "#5" or "#0x5" (ARM), or a last operand "7" (SPARC, PowerPC, MIPS).
  static const std::regex marked(R"([$#](0x[0-9a-f]+|\d+)\b)");
  static const std::regex last(R"(,\s*(0x[0-9a-f]+|\d+)$)");
  constexpr int kNear = 12;
  int seen = 0;
  for (auto it = fn.instructions.rbegin(); it != fn.instructions.rend(); ++it) {
    if (it->address >= jump.address) continue;
    if (++seen > kNear) break;
    const std::string text = it->text();
    // An index masked after the comparison is bounded by its mask, not by it.
    for (const auto& mask : isa.masks)
      if (std::regex_search(text, mask.pattern)) return std::nullopt;
    if (!std::regex_search(text, isa.compare)) continue;
    std::smatch m;
    if (!std::regex_search(text, m, marked) && !std::regex_search(text, m, last)) return std::nullopt;
    return static_cast<size_t>(std::stoull(m[1].str(), nullptr, 0)) + 1;
  }
  return std::nullopt;
}

// Whether the nearest comparison with a constant or mask within a few
// instructions before a jump, on its straight path, lets through as many indexes as a table has:
// two at least (a comparison with 0 is a null test), a byte's worth at most
// (a mask wider than a byte narrows a value, as a 16-bit field's, and no
// table of these programs is longer).
bool index_bounded(const Function& fn, const Instruction& jump, const Isa& isa) {
  static const std::regex marked(R"([$#](0x[0-9a-f]+|\d+)\b)");
  static const std::regex last(R"(,\s*(0x[0-9a-f]+|\d+)$)");
  constexpr int kNear = 12;
  constexpr uint64_t kMostEntries = 256;
  auto table_sized = [](uint64_t entries) { return entries >= 2 && entries <= kMostEntries; };
  int seen = 0;
  for (auto it = fn.instructions.rbegin(); it != fn.instructions.rend(); ++it) {
    if (it->address >= jump.address) continue;
    if (++seen > kNear) break;
    const std::string text = it->text();
    // Code after a return or an unconditional jump is reached by a branch:
    // what stands before them guards another path.
    if (std::regex_search(text, isa.ret) || std::regex_search(text, isa.jump) || is_indirect_jump(*it, isa)) break;
    std::smatch m;
    for (const auto& mask : isa.masks)
      if (std::regex_search(text, m, mask.pattern))
        return mask.form != MaskForm::immediate || table_sized(std::stoull(m[1].str(), nullptr, 0) + 1);
    if (std::regex_search(text, isa.compare))
      return (std::regex_search(text, m, marked) || std::regex_search(text, m, last)) &&
             table_sized(std::stoull(m[1].str(), nullptr, 0) + 1);
  }
  return false;
}

std::string describe(const JumpTable& t) {
  return t.form + " table of " + std::to_string(t.targets.size()) + " entries at " + hex(t.table);
}

}  // namespace

bool bounds_an_index(const Function& fn, const Instruction& jump, const Isa& isa) { return index_bounded(fn, jump, isa); }

bool read_entry(const ProgramMemory& memory, uint64_t address, unsigned size, uint64_t& value) {
  for (const auto& r : memory.regions) {
    if (address < r.address || address - r.address + size > r.bytes.size()) continue;
    const auto* p = reinterpret_cast<const unsigned char*>(r.bytes.data() + (address - r.address));
    value = 0;
    for (unsigned i = 0; i < size; ++i) value |= uint64_t{p[memory.big_endian ? size - 1 - i : i]} << (8 * i);
    return true;
  }
  return false;
}

JumpTableSearch find_jump_tables(const Function& fn, uint64_t end, const Isa& isa, const ProgramMemory& memory) {
  JumpTableSearch out;
  Context c{fn, isa, memory, {}, {}};
  std::vector<const Instruction*> jumps;
  for (size_t i = 0; i < fn.instructions.size(); ++i) {
    const Instruction& insn = fn.instructions[i];
    if (insn.address >= end) break;
    if (insn.mnemonic.starts_with('.')) {
      c.data[insn.address] = i + 1 < fn.instructions.size() ? fn.instructions[i + 1].address : end;
      continue;
    }
    c.boundaries.insert(insn.address);
    if (is_indirect_jump(insn, isa)) jumps.push_back(&insn);
  }
  if (jumps.empty()) return out;

  const std::set<uint64_t> anchors = formed_addresses(fn, isa);
  std::vector<Reading> words;  // entries that may lie anywhere outside the code
  words.push_back({4, "absolute", false});
  if (memory.bits == 64) words.push_back({8, "absolute", false});
  words.push_back({4, "table-relative"});
  for (const auto& [name, base] : memory.bases)
    for (unsigned size : isa.base_relative_sizes) words.push_back({size, "base-relative", true, 1, base, name});
  std::vector<Reading> small;  // entries that must lie where the function forms their address
  for (uint64_t base : code_bases(fn, end, isa))
    for (unsigned size : {1u, 2u, 4u}) small.push_back({size, "code-relative", true, 4, base});

  // With one indirect jump, a table holds no more entries than its range
  // test lets through.
  std::optional<size_t> cap = jumps.size() == 1 ? range_cap(fn, *jumps.front(), isa) : std::nullopt;
  std::vector<JumpTable> found;
  auto consider = [&](uint64_t table, const Reading& r, bool in_code, size_t minimum) {
    auto targets = run_at(c, table, r, in_code);
    if (cap && targets.size() > *cap) targets.resize(*cap);
    if (targets.size() < minimum) return;
    JumpTable t{fn.name, 0, table, r.size, r.form, r.base, r.base_name, r.scale, std::move(targets)};
    found.push_back(std::move(t));
  };
  // Tables of words outside the code: every aligned place, keeping only
  // runs that no earlier entry extends (the run's own start).
  constexpr size_t kMinimumEntries = 3;
  // Some ABIs put a function's table in the code section next to it
  // (SPARC: just before it): there only the bytes near the function and
  // outside it are searched.
  constexpr uint64_t kNearCode = 1024;
  for (const auto& region : memory.regions) {
    const uint64_t region_end = region.address + region.bytes.size();
    for (const auto& r : words)
      for (uint64_t at = (region.address + r.size - 1) / r.size * r.size; at + r.size <= region_end; at += r.size) {
        if (region.executable &&
            (at + kNearCode < fn.address || at >= end + kNearCode || (at + r.size > fn.address && at < end)))
          continue;
        uint64_t before = 0;
        if (r.form != "table-relative" && at >= region.address + r.size && read_entry(memory, at - r.size, r.size, before) &&
            lands(c, r.target(at - r.size, before)))
          continue;
        consider(at, r, false, anchors.count(at) ? 2 : kMinimumEntries);
      }
  }
  // Small entries where the function forms the table's address.
  for (uint64_t at : anchors) {
    const MemoryRegion* region = nullptr;
    for (const auto& m : memory.regions)
      if (at >= m.address && at < m.address + m.bytes.size()) region = &m;
    if (!region || region->executable) continue;  // code is no table of small entries
    for (const auto& r : small) consider(at, r, false, 2);
  }
  // A table placed in the code: right after its jump, or where the
  // function forms its address (Thumb-2 at -O0: adr, ldr.w [rN, rM, lsl #2],
  // add, bx, with an alignment nop before the table); entries counted in
  // half-words from the table's start, or words added to its address.
  std::set<uint64_t> in_code;
  for (const Instruction* jump : jumps) {
    auto next = std::find_if(fn.instructions.begin(), fn.instructions.end(),
                             [&](const Instruction& i) { return i.address > jump->address; });
    if (next != fn.instructions.end() && next->mnemonic.starts_with('.')) in_code.insert(next->address);
  }
  for (uint64_t at : anchors)
    if (c.data.count(at)) in_code.insert(at);
  for (uint64_t at : in_code) {
    for (unsigned size : {1u, 2u}) consider(at, Reading(size, "table-relative", false, 2), true, 2);
    consider(at, Reading(4, "table-relative"), true, 2);  // words: the table's address plus each
  }

  // A run of branches after the jump, which the jump selects one of (ARM
  // code's casesi): each entry is a branch instruction, its target the
  // branch's own.
  std::set<uint64_t> branch_runs;
  if (isa.branch_table_after_jump) {
    std::map<uint64_t, const Instruction*> by_address;
    for (const auto& i : fn.instructions) by_address[i.address] = &i;
    for (const Instruction* jump : jumps) {
      const uint64_t table = jump->address + isa.branch_table_after_jump;
      std::vector<uint64_t> targets;
      for (uint64_t at = table;; at += 4) {
        auto it = by_address.find(at);
        if (it == by_address.end() || at >= end || !it->second->target ||
            !std::regex_search(it->second->text(), isa.jump) || !lands(c, *it->second->target))
          break;
        targets.push_back(*it->second->target & isa.code_address_mask);
      }
      if (cap && targets.size() > *cap) targets.resize(*cap);
      if (targets.size() < 2) continue;
      found.push_back(JumpTable{fn.name, 0, table, 4, "branches", 0, "", 1, std::move(targets)});
      branch_runs.insert(table);
    }
  }
  auto anchored = [&](uint64_t table) { return anchors.count(table) || c.data.count(table) || branch_runs.count(table); };

  // Where several readings fit one place, the longest wins; an anchored
  // table is preferred to one found by scanning alone.
  std::sort(found.begin(), found.end(), [&](const JumpTable& a, const JumpTable& b) {
    bool aa = anchored(a.table), ba = anchored(b.table);
    if (aa != ba) return aa;
    return a.targets.size() > b.targets.size();
  });
  std::vector<JumpTable> chosen;
  for (auto& t : found) {
    uint64_t t_end = t.table + t.targets.size() * t.entry_size;
    bool overlaps = std::any_of(chosen.begin(), chosen.end(), [&](const JumpTable& o) {
      return t.table < o.table + o.targets.size() * o.entry_size && o.table < t_end;
    });
    if (!overlaps) chosen.push_back(std::move(t));
  }
  bool anchored_any = std::any_of(chosen.begin(), chosen.end(), [&](const JumpTable& t) { return anchored(t.table); });
  if (anchored_any) std::erase_if(chosen, [&](const JumpTable& t) { return !anchored(t.table); });
  std::sort(chosen.begin(), chosen.end(), [](const JumpTable& a, const JumpTable& b) { return a.table < b.table; });
  // A jump whose code bounds no index and that takes no table is a call
  // through a code pointer the function loaded, in tail position (a
  // virtual call the compiler made a jump): where the tables found are
  // exactly one for each other jump, those jumps are such calls.
  if (chosen.size() < jumps.size()) {
    std::vector<const Instruction*> dispatches, calls;
    for (const Instruction* j : jumps) (index_bounded(fn, *j, isa) ? dispatches : calls).push_back(j);
    if (chosen.size() == dispatches.size()) {
      for (const Instruction* j : calls) out.tail_calls.push_back(j->address);
      jumps = std::move(dispatches);
    }
  }
  if (chosen.size() != jumps.size()) {
    std::string what = fn.name + " has " + std::to_string(jumps.size()) + " indirect jumps and " +
                       std::to_string(chosen.size()) + " tables";
    for (const auto& t : chosen) what += "; " + describe(t);
    out.problems.push_back(what);
    if (chosen.size() > jumps.size()) return out;
  }
  // Jumps and tables in the same order: each jump takes the next table.
  for (size_t i = 0; i < chosen.size() && i < jumps.size(); ++i) {
    chosen[i].jump = jumps[i]->address;
    out.tables.push_back(std::move(chosen[i]));
  }
  return out;
}

}  // namespace suite
