/*
 * Answers questions about a parsed disassembly: which instructions are calls or jumps, what memory
 * and registers they touch, and which masks and constants they form. The patterns and flags in Isa
 * carry the differences between instruction sets, and they are matched against
 * Instruction::text(), which leaves out objdump's comment. resolve_targets changes target names in
 * place, and callee and the call list read those names, so it has to run first where its
 * corrections matter. Results that pair an address with an Instruction pointer refer into the
 * Function passed in, so that function's instructions must outlive them unchanged.
 */
#include "instruction_facts.h"

#include <algorithm>
#include <bit>
#include <map>
#include <sstream>

namespace suite {
namespace {

// The register that addresses a memory operand ("%rip" of "0x2fe9(%rip)",
// "%g1" of "[ %g1 + %i0 ]", "x0" of "[x0], #4"; "%r1" of z/Architecture's
// "0(%r2,%r1)", whose base comes last); "" without a base.
std::string memory_base(const std::string& operand, char open, bool index_before_base = false) {
  // MIT syntax names the address register before its '@' ("%fp@(8)",
  // "%a0@+"); SuperH's comes after it: "@r4", "@-r15", "@r15+", and
  // "@(8,r4)" or "@(r0,r4)", whose base is the register after the comma.
  if (open == '@') {
    size_t a = operand.find('@');
    if (a == std::string::npos) return "";
    std::string before = operand.substr(0, a);
    before.erase(std::remove(before.begin(), before.end(), ' '), before.end());
    if (!before.empty()) return before;
    std::string inside = operand.substr(a + 1);
    if (inside.starts_with('(')) {
      size_t comma = inside.rfind(',');
      // "@(8,r4)" leaves "r4)" here, and "@(r4)" only loses its opening parenthesis.
      inside = inside.substr(comma == std::string::npos ? 1 : comma + 1);
    }
    // Drops the pre-decrement and post-increment signs with the closing parenthesis, so "@-r15"
    // and "@r15+" both give "r15".
    std::erase_if(inside, [](char c) { return c == '-' || c == '+' || c == ')' || c == ' '; });
    return inside;
  }
  char close = open == '(' ? ')' : ']';
  size_t a = operand.find(open);
  if (a == std::string::npos) return "";
  size_t b = operand.find(close, a);
  std::string inside = operand.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  if (index_before_base && inside.rfind(',') != std::string::npos) inside = inside.substr(inside.rfind(',') + 1);
  // The base ends at the first separator: "[ %fp + 0x40 ]" stops at the '+', and the spaces left
  // around "%fp" are removed below.
  size_t end = inside.find_first_of(",+]");
  std::string base = inside.substr(0, end);
  base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
  return base;
}

// Removes every space, inner ones too, not just those at the ends.
std::string trimmed(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// The Isa decides what a number looks like: "a0" is one where objdump prints hex without a prefix,
// and is not elsewhere. Hex letters must be lower case.
bool is_number(const std::string& s, const Isa& isa) {
  static const std::regex number(R"(^-?(0x[0-9a-f]+|\d+)$)");
  static const std::regex bare_hex(R"(^-?(0x)?[0-9a-f]+$)");
  return std::regex_match(s, isa.bare_hex_numbers ? bare_hex : number);
}

}  // namespace

// This is a search, not a full match, so a pattern meant for the mnemonic has to anchor itself
// with '^' or it can also hit the operands.
bool matches(const std::regex& pattern, const Instruction& insn) { return std::regex_search(insn.text(), pattern); }

size_t count_matching(const Function& fn, const std::regex& pattern) {
  return static_cast<size_t>(
      std::count_if(fn.instructions.begin(), fn.instructions.end(), [&](const auto& i) { return matches(pattern, i); }));
}

// Without "0x" the digits are decimal. The sign comes off first so that the prefix test sees "0x":
// "-0x10" becomes "10" in base 16, then -16. Text with no leading digit, or a value beyond 64
// bits, throws from stoull; "0xffffffffffffffff" comes back as -1.
int64_t parse_number(const std::string& s) {
  bool negative = !s.empty() && s[0] == '-';
  std::string digits = negative ? s.substr(1) : s;
  int64_t v = digits.starts_with("0x") ? static_cast<int64_t>(std::stoull(digits.substr(2), nullptr, 16))
                                       : static_cast<int64_t>(std::stoull(digits, nullptr, 10));
  return negative ? -v : v;
}

// Where the instruction set prints bare hex, "10" means 16 and the "0x" prefix is optional; the
// one-argument form would read the same text as ten.
int64_t parse_number(const std::string& s, const Isa& isa) {
  if (!isa.bare_hex_numbers) return parse_number(s);
  bool negative = !s.empty() && s[0] == '-';
  std::string digits = negative ? s.substr(1) : s;
  if (digits.starts_with("0x")) digits.erase(0, 2);
  int64_t v = static_cast<int64_t>(std::stoull(digits, nullptr, 16));
  return negative ? -v : v;
}

// Covers the directives objdump prints (".word", ".long") and the ".pool" mnemonic that
// parse_objdump gives to SuperH literal pools.
bool is_data(const Instruction& insn) { return insn.mnemonic.starts_with('.'); }

// A call used only to learn the program counter lands just ahead in its own function: at 0x1000,
// "call 1005 <f+0x5>" qualifies, being later, within 8 bytes and named with an offset. The test
// for '+' matters because a real call may go to a small function that starts right after it, whose
// name has no offset.
bool is_pc_fetch(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.call, insn) && insn.target && *insn.target > insn.address &&
         *insn.target <= insn.address + 8 && insn.target_name.find('+') != std::string::npos;
}

// Calls that only fetch an address are left out, in both forms: those that the pic_base pattern
// knows and those that is_pc_fetch recognizes by their target.
bool is_call(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.call, insn) && !matches(isa.pic_base, insn) && !is_pc_fetch(insn, isa);
}

bool is_indirect_jump(const Instruction& insn, const Isa& isa) {
  // A SuperH jump that carries a target took it from the literal pool
  // (Sh4Quirks::pool_load): a jump to that place, not a dispatch.
  return !is_data(insn) && matches(isa.indirect_jump, insn) && !(isa.sh4 && insn.target);
}

// Empty for an indirect call, for an unnamed target, and for a place inside a function
// ("c1+0x18"); "puts@plt" gives "puts".
std::string callee(const Instruction& insn) {
  if (!insn.target || insn.target_name.find('+') != std::string::npos) return "";
  return plain_symbol(insn.target_name);
}

// Alpha mixes both operand orders, so its destination_first pattern overrides the general flag for
// the instructions it matches.
bool writes_last(const Instruction& insn, const Isa& isa) {
  return isa.destination_last && !(isa.alpha && matches(isa.alpha->destination_first, insn));
}

// The pair counts only as the two instructions at `address` and `address + 4`, because the offset
// is relative to the function's start. Both parts are signed: at 0x1000, a high part of 2 and a
// low part of -32000 give 0x1000 + 131072 - 32000 = 0x19300. Null pointers are accepted and give
// no base.
std::optional<uint64_t> own_base(uint64_t address, const Instruction* first, const Instruction* second, const Isa& isa) {
  if (!isa.alpha || !first || !second || first->address != address || second->address != address + 4)
    return std::nullopt;
  std::smatch high, low;
  const std::string a = first->text(), b = second->text();
  if (!std::regex_match(a, high, isa.alpha->own_base_high) || !std::regex_match(b, low, isa.alpha->own_base_low))
    return std::nullopt;
  return address + static_cast<uint64_t>(parse_number(high[1].str()) * 65536 + parse_number(low[1].str()));
}

std::optional<uint64_t> own_base(const Function& fn, const Isa& isa) {
  if (fn.instructions.size() < 2) return std::nullopt;
  return own_base(fn.address, &fn.instructions[0], &fn.instructions[1], isa);
}

// Pairs each low part with the high part last set in its source register. With a base of 0x19300,
// a high part of 1 stores 0x29300, and a low part of 16 then yields 0x29310, attributed to the low
// instruction. A high part stays in the map after use, so several low parts can share it.
std::vector<std::pair<uint64_t, const Instruction*>> base_relative_addresses(const Function& fn, const Isa& isa) {
  std::vector<std::pair<uint64_t, const Instruction*>> out;
  const auto base = own_base(fn, isa);
  if (!base) return out;  // only Alpha's tables name a base of a function's own
  std::map<std::string, uint64_t> high;  // register -> the base plus the high part set in it
  for (const auto& insn : fn.instructions) {
    const std::string text = insn.text();
    std::smatch m;
    if (std::regex_match(text, m, isa.alpha->base_high)) {
      high[m[1].str()] = *base + static_cast<uint64_t>(parse_number(m[2].str()) * 65536);
    } else if (std::regex_match(text, m, isa.alpha->base_low)) {
      if (auto h = high.find(m[3].str()); h != high.end())
        out.push_back({h->second + static_cast<uint64_t>(parse_number(m[2].str())), &insn});
    }
  }
  return out;
}

void resolve_targets(Disassembly& code, const Isa& isa) {
  std::map<uint64_t, std::string> past_setup;  // address plus 8 -> function, for those that set their GOT pointer
  // The set-up functions are collected before any name changes, since a call may go to a function
  // that comes later in the map.
  for (const auto& [name, fn] : code.functions)
    if (own_base(fn, isa)) past_setup[fn.address + 8] = name;
  for (auto& [name, fn] : code.functions)
    for (auto& insn : fn.instructions) {
      if (!insn.target || is_data(insn)) continue;
      if (isa.alpha && matches(isa.alpha->hinted_jump, insn)) {
        // The address printed for such a jump is a hint for the processor, while the register
        // holds the real destination; keeping it would make callee report a function that may not
        // be the one called.
        insn.target.reset();
        insn.target_name.clear();
      } else if (auto it = past_setup.find(*insn.target);
                 it != past_setup.end() && (matches(isa.call, insn) || (matches(isa.jump, insn) && it->second != name))) {
        // Only the name changes; the target address stays 8 past the function's start. A jump to
        // that place from within the same function is left alone, as it is a branch inside the
        // body, such as a loop.
        insn.target_name = it->second;  // a call, or a jump from another function (a sibling call)
      }
    }
}

// Tests isa.call itself instead of is_call, so a call that matches pic_base stays in the list.
// Indirect calls are listed too, with an empty callee.
std::vector<CallInstruction> call_instructions(const Function& fn, const Isa& isa) {
  std::vector<CallInstruction> out;
  for (const auto& insn : fn.instructions)
    if (!is_data(insn) && matches(isa.call, insn) && !is_pc_fetch(insn, isa)) out.push_back({insn.address, callee(insn)});
  return out;
}

bool derives_own_address(const Function& fn, const Isa& isa) {
  return std::any_of(fn.instructions.begin(), fn.instructions.end(),
                     [&](const Instruction& i) { return matches(isa.pic_base, i) || is_pc_fetch(i, isa); });
}

std::optional<MemoryAccess> memory_access(const Instruction& insn, const Isa& isa) {
  // no_data_access screens out instructions whose operand is written like memory but which are not
  // to count as an access, before any operand is looked at.
  if (is_data(insn) || matches(isa.no_data_access, insn)) return std::nullopt;
  auto ops = insn.operand_list();
  // Where one instruction may read memory and write memory (m68k's
  // `movel %fp@(12),%a0@`), the write is the access that counts.
  if (isa.memory_to_memory && ops.size() > 1 && ops.back().find(isa.memory_open) != std::string::npos &&
      !matches(isa.all_operands_read, insn)) {
    MemoryAccess access;
    access.base = memory_base(ops.back(), isa.memory_open);
    access.operand = ops.back();
    access.store = true;
    return access;
  }
  // The first operand with the opening character decides, and at most one access is reported.
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].find(isa.memory_open) == std::string::npos) continue;
    MemoryAccess access;
    access.base = memory_base(ops[i], isa.memory_open, isa.index_before_base);
    access.operand = ops[i];
    // In "mov %eax,0x8(%rsp)" the memory operand comes last of two, so it is a store. A lone
    // operand never counts as a destination, and a compare that only reads its operands is turned
    // back into a load by all_operands_read.
    bool in_destination = writes_last(insn, isa) && i + 1 == ops.size() && ops.size() > 1;
    if (matches(isa.stores, insn) || (in_destination && !matches(isa.all_operands_read, insn)))
      access.store = true;
    else
      access.load = true;
    return access;
  }
  std::smatch m;
  const std::string text = insn.text();
  // PowerPC's indexed forms name two plain registers without brackets, so the loop above finds
  // nothing. `operand` stays empty here and only the base is filled in.
  if (isa.powerpc && std::regex_search(text, m, isa.powerpc->indexed_memory)) {
    MemoryAccess access;
    access.base = m[1].str();
    (matches(isa.stores, insn) ? access.store : access.load) = true;
    return access;
  }
  return std::nullopt;
}

std::optional<MemoryOperand> memory_operand(std::string op, const Isa& isa) {
  if (!op.empty() && op[0] == '*') op.erase(0, 1);
  const char close = isa.memory_open == '(' ? ')' : ']';
  const size_t open = op.find(isa.memory_open), end = op.find(close, open);
  if (open == std::string::npos || end == std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  std::istringstream inside(op.substr(open + 1, end - open - 1));
  // An empty first part is kept: "(,%rdi,4)" gives "", "%rdi" and "4", so the base is empty and
  // the operand is indexed.
  for (std::string part; std::getline(inside, part, ',');) parts.push_back(trimmed(part));
  if (parts.empty()) return std::nullopt;
  MemoryOperand m;
  m.base = isa.index_before_base ? parts.back() : parts[0];
  if (isa.memory_open == '(') {  // AT&T: displacement(base, index, scale)
    // "-0x18(%rbp,%rax,4)" gives base "%rbp", displacement -24 and indexed.
    const std::string before = trimmed(op.substr(0, open));
    if (!before.empty() && !is_number(before, isa)) return std::nullopt;  // a segment or a symbol
    m.displacement = before.empty() ? 0 : parse_number(before, isa);
    m.indexed = parts.size() > 1;
  } else if (parts.size() > 1) {  // [base, #displacement] or [base, index...]
    // "[sp, #16]" has displacement 16, while the second part of "[x0, x1, lsl #3]" is a register
    // and makes it indexed.
    if (parts[1].starts_with('#') && is_number(parts[1].substr(1), isa))
      m.displacement = parse_number(parts[1].substr(1), isa);
    else
      m.indexed = true;
  }
  return m;
}

std::string canonical_register(std::string name, const Isa& isa) {
  if (!name.empty() && name[0] == '*') name.erase(0, 1);
  // Each alias works on the result of the one before it, so the order of the table matters.
  for (const auto& [pattern, whole] : isa.register_aliases) name = std::regex_replace(name, pattern, whole);
  return name;
}

std::vector<std::string> registers_written(const Instruction& insn, const Isa& isa) {
  if (is_data(insn) || matches(isa.all_operands_read, insn) || matches(isa.stores, insn)) return {};
  const auto ops = insn.operand_list();
  if (ops.empty()) return {};
  std::vector<std::string> destinations;
  auto first_memory = std::find_if(ops.begin(), ops.end(),
                                   [&](const std::string& o) { return o.find(isa.memory_open) != std::string::npos; });
  // Without a last-operand destination, everything before the memory operand is written: "ldp x0,
  // x1, [sp]" reports both x0 and x1. With no memory operand, the first operand is the
  // destination.
  if (writes_last(insn, isa))
    destinations = {ops.back()};
  else if (first_memory != ops.end())
    destinations.assign(ops.begin(), first_memory);
  else
    destinations = {ops.front()};
  // A name must start at a letter that no letter, digit or underscore precedes, so the "x10"
  // within "0x10" is not taken for a register.
  static const std::regex name(R"((?:^|[^0-9A-Za-z_])(%?[A-Za-z][A-Za-z0-9]*))");
  std::vector<std::string> out;
  for (const auto& d : destinations) {
    if (d.find(isa.memory_open) != std::string::npos) continue;  // a store's address
    for (std::sregex_iterator it(d.begin(), d.end(), name), e; it != e; ++it)
      out.push_back(canonical_register((*it)[1].str(), isa));
  }
  return out;
}

// The result is moved down to bit 0, so masks 0xff0 and 0xff both give 0xff and callers compare
// widths, not positions. A rule whose numbers are out of range is passed over and the next is
// tried.
std::optional<uint64_t> mask_of(const Instruction& insn, const Isa& isa) {
  const std::string text = insn.text();
  for (const auto& rule : isa.masks) {
    std::smatch m;
    if (!std::regex_search(text, m, rule.pattern)) continue;
    uint64_t mask = 0;
    if (rule.form == MaskForm::immediate) {
      mask = static_cast<uint64_t>(parse_number(m[1].str(), isa));
    } else if (rule.form == MaskForm::low_bits) {
      int bits = std::stoi(m[1].str());
      if (bits <= 0 || bits > 32) continue;
      mask = (uint64_t{1} << bits) - 1;
    } else if (rule.form == MaskForm::rotate_mask) {
      int first = std::stoi(m[1].str()), last = std::stoi(m[2].str());
      if (first > last) continue;
      // PowerPC numbers bits from the most significant end: first 20 and last 27 make eight ones
      // moved up by 31 - 27 = 4, which is 0xff0. A range with first above last wraps around and is
      // no single run, so it is skipped.
      mask = ((uint64_t{1} << (last - first + 1)) - 1) << (31 - last);
    } else if (rule.form == MaskForm::selected_bits) {
      int first = std::stoi(m[1].str()), last = std::stoi(m[2].str());
      if (first > last || last > 63) continue;
      // The full range 0 to 63 is handled apart because shifting a 64-bit value by 64 is
      // undefined.
      mask = last - first + 1 >= 64 ? ~uint64_t{0} : ((uint64_t{1} << (last - first + 1)) - 1) << (63 - last);
    } else if (rule.form == MaskForm::clear_left_64) {
      const int cleared = std::stoi(m[1].str());
      if (cleared <= 0 || cleared >= 64) continue;
      mask = (uint64_t{1} << (64 - cleared)) - 1;
    } else if (rule.form == MaskForm::shift_clear_left_64) {
      const int shift = std::stoi(m[1].str()), cleared = std::stoi(m[2].str());
      if (cleared <= 0 || cleared >= 64 || shift + cleared >= 64) continue;
      // With shift 2 and 56 bits cleared, the low eight bits lose their lowest two: 0xfc, returned
      // as 0x3f. If shift and cleared add up to 64 or more, no bit would be left.
      mask = ((uint64_t{1} << (64 - cleared)) - 1) & ~((uint64_t{1} << shift) - 1);
    } else {
      mask = (uint64_t{1} << (32 - std::stoi(m[1].str()))) - 1;
    }
    // countr_zero of 0 is 64, and a shift by that much is undefined, so a zero mask must not reach
    // the return.
    if (mask == 0) continue;
    return mask >> std::countr_zero(mask);
  }
  return std::nullopt;
}

std::optional<uint64_t> mask_at(const std::vector<Instruction>& code, size_t k, const Isa& isa) {
  if (auto m = mask_of(code[k], isa)) return m;
  std::smatch use;
  const std::string text = code[k].text();
  if (!isa.m68k || !std::regex_search(text, use, isa.m68k->register_mask)) return std::nullopt;
  // Either register of the and may hold the constant.
  std::vector<std::string> regs;
  for (size_t g = 1; g < use.size(); ++g)
    if (use[g].matched) regs.push_back(use[g].str());
  constexpr size_t kNear = 4;
  // Looks back over at most four instructions, nearest first, so the latest write to a register
  // decides. The constant is tested before the writes are removed, because the instruction that
  // loads it writes the register as well.
  for (size_t back = k; back-- > 0 && k - back <= kNear && !regs.empty();) {
    const std::string before = code[back].text();
    std::smatch set;
    if (std::regex_search(before, set, isa.m68k->register_constant) &&
        std::find(regs.begin(), regs.end(), set[2].str()) != regs.end()) {
      const uint64_t mask = static_cast<uint64_t>(parse_number(set[1].str()));
      if (mask == 0) return std::nullopt;
      return mask >> std::countr_zero(mask);
    }
    // A register written by anything else no longer holds an earlier constant; once both are gone,
    // the search ends.
    for (const auto& w : registers_written(code[back], isa)) std::erase(regs, w);
  }
  return std::nullopt;
}

namespace {

// What a 64-bit PowerPC instruction makes of a doubleword being built in a
// register (see PowerPcQuirks::doubleword_constants): the values known, by register;
// true where the instruction completes a constant of `value`.
bool builds_doubleword(const std::string& text, std::map<std::string, uint64_t>& known, uint64_t& value) {
  // For example "li r9,1", "sldi r9,r9,32", "oris r9,r9,2", "ori r9,r9,16" goes through 1,
  // 0x100000000, 0x100020000 and 0x100020010. Both merges return true, so the value after oris is
  // reported as well as the final one.
  static const std::regex start(R"(^(li|lis) (r\d+),(-?\d+)$)");
  static const std::regex shift(R"(^(?:sldi (r\d+),(r\d+),32|rldicr (r\d+),(r\d+),32,31)$)");
  static const std::regex merge(R"(^(ori|oris) (r\d+),(r\d+),(\d+)$)");
  std::smatch m;
  if (std::regex_match(text, m, start)) {
    // li and lis sign-extend to 64 bits, so "lis r9,-1" starts from 0xffffffffffff0000; the shift
    // by 32 later pushes the extension out.
    const int64_t v = parse_number(m[3].str());
    known[m[2].str()] = static_cast<uint64_t>(m[1].str() == "lis" ? v * 65536 : v);
    return false;
  }
  if (std::regex_match(text, m, shift)) {
    const std::string to = m[1].matched ? m[1].str() : m[3].str(), from = m[1].matched ? m[2].str() : m[4].str();
    auto it = known.find(from);
    if (it == known.end()) {
      // An unknown source makes the destination unknown too; its old value must not survive the
      // overwrite.
      known.erase(to);
      return false;
    }
    known[to] = it->second << 32;
    return false;
  }
  if (std::regex_match(text, m, merge)) {
    auto it = known.find(m[3].str());
    if (it == known.end()) {
      known.erase(m[2].str());
      return false;
    }
    const uint64_t part = static_cast<uint64_t>(parse_number(m[4].str())) << (m[1].str() == "oris" ? 16 : 0);
    value = known[m[2].str()] = it->second | part;
    return true;
  }
  return false;
}

}  // namespace

// One forward pass that keeps the parts known per register. An instruction may appear several
// times in the result, since each rule that matches it adds its own value.
std::vector<std::pair<uint64_t, const Instruction*>> absolute_constants(const Function& fn, const Isa& isa) {
  std::vector<std::pair<uint64_t, const Instruction*>> out;
  std::map<std::string, uint64_t> high;  // register -> high part set in it
  std::map<std::string, uint64_t> building;  // register -> doubleword being built in it
  const Instruction* previous_word = nullptr;
  for (const auto& insn : fn.instructions) {
    const std::string text = insn.text();
    if (isa.powerpc && isa.powerpc->doubleword_constants && !is_data(insn)) {
      // These mnemonics are kept out of the clean-up below because builds_doubleword has already
      // updated the map for them; erasing their destination would lose the value just set.
      static const std::regex step(R"(^(li|lis|sldi|rldicr|ori|oris) )");
      uint64_t value = 0;
      if (builds_doubleword(text, building, value))
        out.push_back({value, &insn});
      else if (!std::regex_search(text, step))
        for (const auto& r : registers_written(insn, isa)) building.erase(r);  // any other write ends it
    }
    if (insn.mnemonic == ".word") {
      uint64_t w = static_cast<uint64_t>(parse_number(insn.operands)) & 0xffffffffu;
      out.push_back({w, &insn});
      if (previous_word && previous_word->address + 4 == insn.address) {
        uint64_t p = static_cast<uint64_t>(parse_number(previous_word->operands)) & 0xffffffffu;
        // Two adjacent words are also read as one 64-bit value, attributed to the first: 0x4010
        // then 0 is 0x4010 on a little-endian target, while a big-endian one needs 0 then 0x4010.
        // Every neighbouring pair is tried, whatever its alignment.
        out.push_back({isa.little_endian ? (w << 32 | p) : (p << 32 | w), previous_word});
      }
      previous_word = &insn;
      continue;
    }
    previous_word = nullptr;
    if (is_data(insn)) continue;
    // The loaded value is found only in objdump's comment, which text() leaves out.
    if (std::smatch m; isa.sh4 && std::regex_search(text, isa.sh4->pool_load) &&
                       std::regex_search(insn.comment, m, isa.sh4->pool_value))
      out.push_back({std::stoull(m[1].str(), nullptr, 16), &insn});
    for (const auto& pattern : isa.absolute_immediates)
      for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        out.push_back({std::stoull((*it)[1].str(), nullptr, 16), &insn});
    if (isa.m68k)
      for (const auto& pattern : isa.m68k->decimal_immediates)
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
          out.push_back({static_cast<uint64_t>(parse_number((*it)[1].str())) & 0xffffffffu, &insn});
    // A constant formed in steps: the part so far moves up, and the next
    // part is added to it, or two registers' parts are added together.
    bool shifted = false;
    // A shift reports nothing itself; it moves the known part up, and the following add reports
    // the sum. rule.extra is added to the printed amount, for shifts that move further than their
    // operand says.
    if (isa.mips64)
      for (const auto& rule : isa.mips64->shifts_constant)
        if (std::smatch m; std::regex_match(text, m, rule.pattern)) {
          if (auto h = high.find(m[2].str()); h != high.end())
            high[m[1].str()] = h->second << (parse_number(m[3].str()) + rule.extra);
          shifted = true;
          break;
        }
    if (shifted) continue;
    // The sum is both reported and stored, so a later shift or add can build on it. If either
    // register is unknown, nothing is reported.
    if (std::smatch m; isa.mips64 && std::regex_match(text, m, isa.mips64->adds_constants)) {
      auto a = high.find(m[2].str()), b = high.find(m[3].str());
      if (a != high.end() && b != high.end()) {
        const uint64_t v = a->second + b->second;
        high[m[1].str()] = v;
        out.push_back({v, &insn});
      }
      continue;
    }
    for (const auto& rule : isa.absolute_pairs) {
      std::smatch m;
      if (std::regex_match(text, m, rule.high)) {
        uint64_t v = static_cast<uint64_t>(parse_number(m[rule.high_value].str(), isa)) << rule.shift;
        // A 64-bit register takes the high part sign-extended from 32 bits.
        high[m[rule.high_dest].str()] =
            rule.combine == Combine::add_wide ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)))
                                              : v & 0xffffffffu;
      } else if (std::regex_match(text, m, rule.low)) {
        auto h = high.find(m[rule.low_src].str());
        if (h == high.end()) continue;
        int64_t low = parse_number(m[rule.low_value].str(), isa);
        // Plain add keeps 32 bits: 0x410000 with -16 gives 0x40fff0. The last form is for pairs
        // that set the low half first: 0x1234 and then 0x40 give 0x401234, so there `high` holds
        // the lower 16 bits.
        uint64_t v = rule.combine == Combine::add        ? (h->second + static_cast<uint64_t>(low)) & 0xffffffffu
                     : rule.combine == Combine::add_wide ? h->second + static_cast<uint64_t>(low)
                                                         : (h->second & 0xffffu) | (static_cast<uint64_t>(low) << 16);
        // Each step's sum is a constant of its own, and the part the next
        // step shifts and adds to.
        if (rule.combine == Combine::add_wide) high[m[rule.low_dest].str()] = v;
        out.push_back({v, &insn});
      }
    }
  }
  return out;
}

}  // namespace suite
