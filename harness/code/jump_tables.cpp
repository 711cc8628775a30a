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

// The forms by name, each spelt once.
constexpr std::pair<JumpTableForm, std::string_view> kFormNames[] = {
    {JumpTableForm::absolute, "absolute"},           {JumpTableForm::table_relative, "table-relative"},
    {JumpTableForm::code_relative, "code-relative"}, {JumpTableForm::base_relative, "base-relative"},
    {JumpTableForm::branches, "branches"},
};

// One way to read entries: size, form, how to turn an entry into a target.
struct Reading {
  Reading(unsigned size, JumpTableForm form, bool is_signed = true, unsigned scale = 1, uint64_t base = 0,
          std::string base_name = "")
      : size(size), form(form), is_signed(is_signed), scale(scale), base(base), base_name(std::move(base_name)) {}
  unsigned size = 4;
  JumpTableForm form;
  bool is_signed = true;
  unsigned scale = 1;
  uint64_t base = 0;  // code-relative, base-relative
  std::string base_name;

  uint64_t target(uint64_t table, uint64_t entry) const {
    if (form == JumpTableForm::absolute) return entry;
    int64_t e = is_signed ? sign_extend(entry, size) : static_cast<int64_t>(entry);
    uint64_t from = form == JumpTableForm::table_relative ? table : base;
    return from + static_cast<uint64_t>(e * static_cast<int64_t>(scale));
  }
};

// A mask rule that matched but keeps more than a byte's worth of the
// index: a widening of it (z/Architecture's risbg that zero-extends and
// scales the index in one), which bounds nothing.
bool widens_only(const Instruction& insn, const MaskRule& rule, const Isa& isa) {
  if (rule.form != MaskForm::selected_bits) return false;
  auto kept = mask_of(insn, isa);
  return !kept || *kept > 0xff;
}

// The constant a comparison compares with: the one its instruction set
// names apart from its other operands (a compare and branch's), else a
// marked immediate or the last operand.
bool compared_constant(const std::string& text, const Isa& isa, std::smatch& m) {
  static const std::regex marked(R"([$#](0x[0-9a-f]+|\d+)\b)");
  static const std::regex last(R"(,\s*(0x[0-9a-f]+|\d+)$)");
  // Or the constant before a compare's destination register (Alpha's cmpule a0,0x7,t0).
  static const std::regex before_destination(R"(,(0x[0-9a-f]+|\d+),\w+$)");
  return std::regex_search(text, m, isa.compare_constant) || std::regex_search(text, m, marked) ||
         std::regex_search(text, m, last) || std::regex_search(text, m, before_destination);
}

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
  // "$0x7" (AT&T), "#5" or "#0x5" (ARM), a last operand "7" (SPARC, PowerPC,
  // MIPS), or where the instruction set names it (compared_constant).
  constexpr int kNear = 12;
  int seen = 0;
  for (auto it = fn.instructions.rbegin(); it != fn.instructions.rend(); ++it) {
    if (it->address >= jump.address) continue;
    if (++seen > kNear) break;
    const std::string text = it->text();
    // An index masked after the comparison is bounded by its mask, not by it.
    for (const auto& mask : isa.masks)
      if (std::regex_search(text, mask.pattern) && !widens_only(*it, mask, isa)) return std::nullopt;
    if (!std::regex_search(text, isa.compare)) continue;
    std::smatch m;
    if (compared_constant(text, isa, m)) return static_cast<size_t>(parse_number(m[1].str(), isa)) + 1;
    // A comparison of two registers (SuperH's cmp/hi r1,r4), the bound
    // put in the first by an immediate a few instructions before.
    const auto ops = it->operand_list();
    for (auto before = std::next(it); !ops.empty() && before != fn.instructions.rend() && seen + (before - it) <= kNear;
         ++before) {
      std::smatch set;
      const std::string earlier = before->text();
      if (std::regex_match(earlier, set, isa.sets_immediate) && set[2].str() == ops.front())
        return static_cast<size_t>(std::stoull(set[1].str(), nullptr, 0)) + 1;
      if (auto written = before->operand_list(); !written.empty() && written.back() == ops.front()) break;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Whether the nearest comparison with a constant or mask within a few
// instructions before a jump, on its straight path, lets through as many indexes as a table has:
// two at least (a comparison with 0 is a null test), a byte's worth at most
// (a mask wider than a byte narrows a value, as a 16-bit field's, and no
// table of these programs is longer).
bool index_bounded(const Function& fn, const Instruction& jump, const Isa& isa) {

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
      if (std::regex_search(text, m, mask.pattern) && !widens_only(*it, mask, isa))
        return mask.form != MaskForm::immediate || table_sized(std::stoull(m[1].str(), nullptr, 0) + 1);
    if (std::regex_search(text, isa.compare) && std::regex_search(text, m, isa.compare_constant))
      return table_sized(static_cast<uint64_t>(parse_number(m[1].str(), isa)) + 1);
    if (std::regex_search(text, isa.compare))
      return compared_constant(text, isa, m) && table_sized(std::stoull(m[1].str(), nullptr, 0) + 1);
  }
  return false;
}

std::string describe(const JumpTable& t) {
  return std::string(form_name(t.form)) + " table of " + std::to_string(t.targets.size()) + " entries at " + hex(t.table);
}

}  // namespace

std::string_view form_name(JumpTableForm form) {
  for (const auto& [f, name] : kFormNames)
    if (f == form) return name;
  return "";
}

std::optional<JumpTableForm> form_named(std::string_view name) {
  for (const auto& [form, n] : kFormNames)
    if (n == name) return form;
  return std::nullopt;
}

bool bounds_an_index(const Function& fn, const Instruction& jump, const Isa& isa) { return index_bounded(fn, jump, isa); }

void read_offset_tables(Disassembly& code, const Isa& isa, const ProgramMemory& memory,
                        const std::function<std::string(uint64_t from, uint64_t to)>& disassemble) {
  if (!isa.m68k) return;
  for (auto& [name, fn] : code.functions) {
    for (uint64_t after = 0;;) {
      auto& insns = fn.instructions;
      if (insns.empty()) break;
      const uint64_t last = insns.back().address;
      auto jump = std::find_if(insns.begin(), insns.end(), [&](const Instruction& i) {
        return i.address >= after && i.target && *i.target > i.address && is_indirect_jump(i, isa) &&
               std::regex_search(i.text(), isa.m68k->offset_table_jump);
      });
      if (jump == insns.end()) break;
      const uint64_t table = *jump->target;
      after = jump->address + 1;
      // The entries, up to the first place one leads to: the code resumes
      // there. An entry that leads outside the function's code, or into the
      // table read so far, ends it.
      std::vector<Instruction> entries;
      uint64_t resume = last + 1;
      for (uint64_t at = table; at + 2 <= resume; at += 2) {
        uint64_t entry = 0;
        if (!read_entry(memory, at, 2, entry)) break;
        const uint64_t target = table + static_cast<uint64_t>(sign_extend(entry, 2));
        if (target < fn.address || target > last || (target >= table && target < at + 2)) break;
        if (target > at) resume = std::min(resume, target);
        Instruction data;
        data.address = at;
        data.mnemonic = ".short";
        data.operands = hex(entry);
        entries.push_back(std::move(data));
      }
      if (entries.size() < 2) continue;
      const uint64_t table_end = entries.back().address + 2;
      std::vector<Instruction> rest;
      if (table_end <= last) {
        Disassembly again = parse_objdump(disassemble(table_end, last + 1));
        for (auto& [n, f] : again.functions)
          for (auto& i : f.instructions)
            if (i.address >= table_end && i.address < last) rest.push_back(std::move(i));
        std::sort(rest.begin(), rest.end(), [](const Instruction& a, const Instruction& b) { return a.address < b.address; });
      }
      std::vector<Instruction> now(insns.begin(), std::find_if(insns.begin(), insns.end(),
                                                               [&](const Instruction& i) { return i.address >= table; }));
      now.insert(now.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
      now.insert(now.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
      if (table_end <= last) now.push_back(insns.back());
      insns = std::move(now);
      after = table_end;
    }
  }
}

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

namespace {

// One function's search for its tables: what it reads of the function,
// and the tables found so far, each a candidate until they are chosen.
struct Search {
  Context c;
  uint64_t end = 0;                        // of the function's code
  std::vector<const Instruction*> jumps;  // the function's indirect jumps, in address order
  // Where the function forms an address: a table of small entries lies
  // only there (a table found there is anchored).
  std::set<uint64_t> anchors;
  // With one indirect jump, a table holds no more entries than its range
  // test lets through.
  std::optional<size_t> cap;
  std::vector<JumpTable> found;
  std::set<uint64_t> branch_runs, relative_runs;  // tables that their jump's own form places

  void keep_within_cap(std::vector<uint64_t>& targets) const {
    if (cap && targets.size() > *cap) targets.resize(*cap);
  }

  // The run at `table` read one way, a candidate where it has `minimum`
  // entries at least.
  void consider(uint64_t table, const Reading& r, bool in_code, size_t minimum) {
    auto targets = run_at(c, table, r, in_code);
    keep_within_cap(targets);
    if (targets.size() < minimum) return;
    found.push_back(JumpTable{.function = c.fn.name,
                              .table = table,
                              .entry_size = r.size,
                              .form = r.form,
                              .base = r.base,
                              .base_name = r.base_name,
                              .scale = r.scale,
                              .targets = std::move(targets)});
  }

  bool anchored(uint64_t table) const {
    return anchors.count(table) || c.data.count(table) || branch_runs.count(table) || relative_runs.count(table);
  }
};

// The function's instruction starts, the data placed in its code and its
// indirect jumps, up to `end`.
Search start_search(const Function& fn, uint64_t end, const Isa& isa, const ProgramMemory& memory) {
  Search s{Context{fn, isa, memory, {}, {}}, end, {}, {}, std::nullopt, {}, {}, {}};
  for (size_t i = 0; i < fn.instructions.size(); ++i) {
    const Instruction& insn = fn.instructions[i];
    if (insn.address >= end) break;
    if (insn.mnemonic.starts_with('.')) {
      s.c.data[insn.address] = i + 1 < fn.instructions.size() ? fn.instructions[i + 1].address : end;
      continue;
    }
    s.c.boundaries.insert(insn.address);
    if (is_indirect_jump(insn, isa)) s.jumps.push_back(&insn);
  }
  if (s.jumps.empty()) return s;
  s.anchors = formed_addresses(fn, isa);
  for (const auto& [address, insn] : base_relative_addresses(fn, isa)) s.anchors.insert(address);
  if (s.jumps.size() == 1) s.cap = range_cap(fn, *s.jumps.front(), isa);
  return s;
}

// The ways to read a table of words that may lie anywhere outside the
// code: addresses, offsets from the table, and offsets from each base the
// program's ABI keeps.
std::vector<Reading> word_readings(const Function& fn, const Isa& isa, const ProgramMemory& memory) {
  std::vector<Reading> words;
  words.push_back({4, JumpTableForm::absolute, false});
  if (memory.bits == 64) words.push_back({8, JumpTableForm::absolute, false});
  words.push_back({4, JumpTableForm::table_relative});
  if (isa.table_relative_doublewords && memory.bits == 64) words.push_back({8, JumpTableForm::table_relative});
  for (const auto& [name, base] : memory.bases)
    for (unsigned size : isa.base_relative_sizes) words.push_back({size, JumpTableForm::base_relative, true, 1, base, name});
  // The GOT pointer the function sets from its own address (Alpha's gp),
  // which names no symbol.
  const std::optional<uint64_t> gp = own_base(fn, isa);
  if (gp) words.push_back({4, JumpTableForm::base_relative, true, 1, *gp, ""});
  return words;
}

// Tables of words outside the code: every aligned place, keeping only
// runs that no earlier entry extends (the run's own start).
void find_word_tables(Search& s) {
  constexpr size_t kMinimumEntries = 3;
  // Some ABIs put a function's table in the code section next to it
  // (SPARC: just before it): there only the bytes near the function and
  // outside it are searched.
  constexpr uint64_t kNearCode = 1024;
  const Function& fn = s.c.fn;
  const ProgramMemory& memory = s.c.memory;
  const std::vector<Reading> words = word_readings(fn, s.c.isa, memory);
  for (const auto& region : memory.regions) {
    const uint64_t region_end = region.address + region.bytes.size();
    for (const auto& r : words)
      for (uint64_t at = (region.address + r.size - 1) / r.size * r.size; at + r.size <= region_end; at += r.size) {
        if (region.executable &&
            (at + kNearCode < fn.address || at >= s.end + kNearCode || (at + r.size > fn.address && at < s.end)))
          continue;
        uint64_t before = 0;
        if (r.form != JumpTableForm::table_relative && at >= region.address + r.size &&
            read_entry(memory, at - r.size, r.size, before) && lands(s.c, r.target(at - r.size, before)))
          continue;
        s.consider(at, r, false, s.anchors.count(at) ? 2 : kMinimumEntries);
      }
  }
}

// Small entries where the function forms the table's address: each a
// byte, half-word or word times 4 added to a code address it forms.
void find_small_tables(Search& s) {
  std::vector<Reading> small;
  for (uint64_t base : code_bases(s.c.fn, s.end, s.c.isa))
    for (unsigned size : {1u, 2u, 4u}) small.push_back({size, JumpTableForm::code_relative, true, 4, base});
  for (uint64_t at : s.anchors) {
    const MemoryRegion* region = nullptr;
    for (const auto& m : s.c.memory.regions)
      if (at >= m.address && at < m.address + m.bytes.size()) region = &m;
    if (!region || region->executable) continue;  // code is no table of small entries
    for (const auto& r : small) s.consider(at, r, false, 2);
  }
}

// A table placed in the code: right after its jump, or where the
// function forms its address (Thumb-2 at -O0: adr, ldr.w [rN, rM, lsl #2],
// add, bx, with an alignment nop before the table); entries counted in
// half-words from the table's start, or words added to its address.
void find_tables_in_code(Search& s) {
  const Function& fn = s.c.fn;
  std::set<uint64_t> in_code;
  for (const Instruction* jump : s.jumps) {
    auto next = std::find_if(fn.instructions.begin(), fn.instructions.end(),
                             [&](const Instruction& i) { return i.address > jump->address; });
    if (next != fn.instructions.end() && next->mnemonic.starts_with('.')) in_code.insert(next->address);
  }
  for (uint64_t at : s.anchors)
    if (s.c.data.count(at)) in_code.insert(at);
  for (uint64_t at : in_code) {
    if (s.c.isa.m68k) {  // signed half-words: the table's address plus each (m68k's offset tables)
      s.consider(at, Reading(2, JumpTableForm::table_relative), true, 2);
      continue;
    }
    for (unsigned size : {1u, 2u}) s.consider(at, Reading(size, JumpTableForm::table_relative, false, 2), true, 2);
    s.consider(at, Reading(4, JumpTableForm::table_relative), true, 2);  // words: the table's address plus each
  }
}

// A run of branches after the jump, which the jump selects one of (ARM
// code's casesi): each entry is a branch instruction, its target the
// branch's own.
void find_branch_runs(Search& s) {
  const Isa& isa = s.c.isa;
  if (!isa.branch_tables) return;
  std::map<uint64_t, const Instruction*> by_address;
  for (const auto& i : s.c.fn.instructions) by_address[i.address] = &i;
  const unsigned step = isa.branch_tables->entry_size;
  for (const Instruction* jump : s.jumps) {
    if (!std::regex_search(jump->text(), isa.branch_tables->jump)) continue;
    const uint64_t table = jump->address + isa.branch_tables->after_jump;
    std::vector<uint64_t> targets;
    for (uint64_t at = table;; at += step) {
      auto it = by_address.find(at);
      if (it == by_address.end() || at >= s.end || !it->second->target ||
          !std::regex_search(it->second->text(), isa.jump) || !lands(s.c, *it->second->target))
        break;
      targets.push_back(*it->second->target & isa.code_address_mask);
    }
    s.keep_within_cap(targets);
    if (targets.size() < 2) continue;
    s.found.push_back(JumpTable{.function = s.c.fn.name,
                                .table = table,
                                .entry_size = step,
                                .form = JumpTableForm::branches,
                                .targets = std::move(targets)});
    s.branch_runs.insert(table);
  }
}

// The size of a relative jump's entries as the load before the jump reads
// them (optimised code: signed bytes; unoptimised: words); any where none
// is found.
std::vector<unsigned> relative_entry_sizes(const Function& fn, const Instruction& jump, const Sh4Quirks& sh4) {
  auto at_jump = std::find_if(fn.instructions.rbegin(), fn.instructions.rend(),
                              [&](const Instruction& i) { return i.address == jump.address; });
  constexpr int kLoadNear = 4;
  int looked = 0;
  for (auto it = at_jump; it != fn.instructions.rend() && looked <= kLoadNear; ++it, ++looked) {
    std::smatch m;
    const std::string text = it->text();
    if (!std::regex_search(text, m, sh4.relative_table_load)) continue;
    const char letter = m[1].str().front();
    return {letter == 'b' ? 1u : letter == 'w' ? 2u : 4u};
  }
  return {1, 2, 4};
}

// A jump that adds its register to its own address (SuperH's braf):
// its table lies in the code where the function forms its address (mova),
// each entry a signed byte or half-word added to the jump's address plus
// the base the instruction set gives. The disassembler reads the table's
// bytes as instructions, so a run ends where the code it leads to begins.
void find_relative_runs(Search& s) {
  const Isa& isa = s.c.isa;
  if (!isa.sh4) return;
  for (const Instruction* jump : s.jumps) {
    if (!std::regex_search(jump->text(), isa.sh4->relative_jump)) continue;
    const uint64_t base = jump->address + isa.sh4->relative_jump_base;
    const std::vector<unsigned> sizes = relative_entry_sizes(s.c.fn, *jump, *isa.sh4);
    for (uint64_t at : s.anchors) {
      if (at <= jump->address || at >= s.end) continue;
      for (unsigned size : sizes) {
        const Reading r(size, JumpTableForm::code_relative, true, 1, base);
        std::vector<uint64_t> targets;
        uint64_t first_code = s.end;
        for (uint64_t entry_at = at; entry_at + size <= first_code; entry_at += size) {
          uint64_t entry = 0;
          if (!read_entry(s.c.memory, entry_at, size, entry)) break;
          const uint64_t t = r.target(at, entry);
          if (t >= at && t < entry_at + size) break;  // into the table itself
          if (!lands(s.c, t)) break;
          targets.push_back(t);
          if (t > at) first_code = std::min(first_code, t);
        }
        s.keep_within_cap(targets);
        if (targets.size() < 2) continue;
        s.found.push_back(JumpTable{.function = s.c.fn.name,
                                    .table = at,
                                    .entry_size = size,
                                    .form = r.form,
                                    .base = base,
                                    .targets = std::move(targets)});
        s.relative_runs.insert(at);
      }
    }
  }
}

// The tables among the candidates, in address order: where several
// readings fit one place, the longest wins; an anchored table is preferred
// to one found by scanning alone, and where any is anchored, only those are
// kept.
std::vector<JumpTable> choose_tables(Search& s) {
  std::sort(s.found.begin(), s.found.end(), [&](const JumpTable& a, const JumpTable& b) {
    bool aa = s.anchored(a.table), ba = s.anchored(b.table);
    if (aa != ba) return aa;
    return a.targets.size() > b.targets.size();
  });
  std::vector<JumpTable> chosen;
  for (auto& t : s.found) {
    uint64_t t_end = t.table + t.targets.size() * t.entry_size;
    bool overlaps = std::any_of(chosen.begin(), chosen.end(), [&](const JumpTable& o) {
      return t.table < o.table + o.targets.size() * o.entry_size && o.table < t_end;
    });
    if (!overlaps) chosen.push_back(std::move(t));
  }
  bool anchored_any = std::any_of(chosen.begin(), chosen.end(), [&](const JumpTable& t) { return s.anchored(t.table); });
  if (anchored_any) std::erase_if(chosen, [&](const JumpTable& t) { return !s.anchored(t.table); });
  std::sort(chosen.begin(), chosen.end(), [](const JumpTable& a, const JumpTable& b) { return a.table < b.table; });
  return chosen;
}

// Each jump with its table, in the same order: each jump takes the next
// table. A jump whose code bounds no index and that takes no table is a
// call through a code pointer the function loaded, in tail position (a
// virtual call the compiler made a jump): where the tables found are
// exactly one for each other jump, those jumps are such calls.
JumpTableSearch pair_with_jumps(std::vector<JumpTable> chosen, std::vector<const Instruction*> jumps,
                                const Function& fn, const Isa& isa) {
  JumpTableSearch out;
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
  for (size_t i = 0; i < chosen.size() && i < jumps.size(); ++i) {
    chosen[i].jump = jumps[i]->address;
    out.tables.push_back(std::move(chosen[i]));
  }
  return out;
}

}  // namespace

JumpTableSearch find_jump_tables(const Function& fn, uint64_t end, const Isa& isa, const ProgramMemory& memory) {
  Search s = start_search(fn, end, isa, memory);
  if (s.jumps.empty()) return {};
  find_word_tables(s);
  find_small_tables(s);
  find_tables_in_code(s);
  find_branch_runs(s);
  find_relative_runs(s);
  std::vector<JumpTable> chosen = choose_tables(s);
  return pair_with_jumps(std::move(chosen), std::move(s.jumps), fn, isa);
}

}  // namespace suite
