#include "instruction_facts.h"

#include <algorithm>
#include <bit>
#include <map>
#include <sstream>

namespace suite {
namespace {

// The register that addresses a memory operand ("%rip" of "0x2fe9(%rip)",
// "%g1" of "[ %g1 + %i0 ]", "x0" of "[x0], #4"); "" without a base.
std::string memory_base(const std::string& operand, char open) {
  char close = open == '(' ? ')' : ']';
  size_t a = operand.find(open);
  if (a == std::string::npos) return "";
  size_t b = operand.find(close, a);
  std::string inside = operand.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  size_t end = inside.find_first_of(",+]");
  std::string base = inside.substr(0, end);
  base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
  return base;
}

std::string trimmed(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

bool is_number(const std::string& s) {
  static const std::regex number(R"(^-?(0x[0-9a-f]+|\d+)$)");
  return std::regex_match(s, number);
}

}  // namespace

bool matches(const std::regex& pattern, const Instruction& insn) { return std::regex_search(insn.text(), pattern); }

size_t count_matching(const Function& fn, const std::regex& pattern) {
  return static_cast<size_t>(
      std::count_if(fn.instructions.begin(), fn.instructions.end(), [&](const auto& i) { return matches(pattern, i); }));
}

int64_t parse_number(const std::string& s) {
  bool negative = !s.empty() && s[0] == '-';
  std::string digits = negative ? s.substr(1) : s;
  int64_t v = digits.starts_with("0x") ? static_cast<int64_t>(std::stoull(digits.substr(2), nullptr, 16))
                                       : static_cast<int64_t>(std::stoull(digits, nullptr, 10));
  return negative ? -v : v;
}

bool is_data(const Instruction& insn) { return insn.mnemonic.starts_with('.'); }

bool is_pc_fetch(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.call, insn) && insn.target && *insn.target > insn.address &&
         *insn.target <= insn.address + 8 && insn.target_name.find('+') != std::string::npos;
}

bool is_call(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.call, insn) && !matches(isa.pic_base, insn) && !is_pc_fetch(insn, isa);
}

bool is_indirect_jump(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.indirect_jump, insn);
}

std::string callee(const Instruction& insn) {
  if (!insn.target || insn.target_name.find('+') != std::string::npos) return "";
  return plain_symbol(insn.target_name);
}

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
  if (is_data(insn) || matches(isa.no_data_access, insn)) return std::nullopt;
  auto ops = insn.operand_list();
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].find(isa.memory_open) == std::string::npos) continue;
    MemoryAccess access;
    access.base = memory_base(ops[i], isa.memory_open);
    access.operand = ops[i];
    bool in_destination = isa.destination_last && i + 1 == ops.size() && ops.size() > 1;
    if (matches(isa.stores, insn) || (in_destination && !matches(isa.all_operands_read, insn)))
      access.store = true;
    else
      access.load = true;
    return access;
  }
  std::smatch m;
  const std::string text = insn.text();
  if (std::regex_search(text, m, isa.indexed_memory)) {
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
  for (std::string part; std::getline(inside, part, ',');) parts.push_back(trimmed(part));
  if (parts.empty()) return std::nullopt;
  MemoryOperand m;
  m.base = parts[0];
  if (isa.memory_open == '(') {  // AT&T: displacement(base, index, scale)
    const std::string before = trimmed(op.substr(0, open));
    if (!before.empty() && !is_number(before)) return std::nullopt;  // a segment or a symbol
    m.displacement = before.empty() ? 0 : parse_number(before);
    m.indexed = parts.size() > 1;
  } else if (parts.size() > 1) {  // [base, #displacement] or [base, index...]
    if (parts[1].starts_with('#') && is_number(parts[1].substr(1)))
      m.displacement = parse_number(parts[1].substr(1));
    else
      m.indexed = true;
  }
  return m;
}

std::string canonical_register(std::string name, const Isa& isa) {
  if (!name.empty() && name[0] == '*') name.erase(0, 1);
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
  if (isa.destination_last)
    destinations = {ops.back()};
  else if (first_memory != ops.end())
    destinations.assign(ops.begin(), first_memory);
  else
    destinations = {ops.front()};
  static const std::regex name(R"((?:^|[^0-9A-Za-z_])(%?[A-Za-z][A-Za-z0-9]*))");
  std::vector<std::string> out;
  for (const auto& d : destinations) {
    if (d.find(isa.memory_open) != std::string::npos) continue;  // a store's address
    for (std::sregex_iterator it(d.begin(), d.end(), name), e; it != e; ++it)
      out.push_back(canonical_register((*it)[1].str(), isa));
  }
  return out;
}

std::optional<uint64_t> mask_of(const Instruction& insn, const Isa& isa) {
  const std::string text = insn.text();
  for (const auto& rule : isa.masks) {
    std::smatch m;
    if (!std::regex_search(text, m, rule.pattern)) continue;
    uint64_t mask = 0;
    if (rule.form == MaskForm::immediate) {
      mask = static_cast<uint64_t>(parse_number(m[1].str()));
    } else if (rule.form == MaskForm::rotate_mask) {
      int first = std::stoi(m[1].str()), last = std::stoi(m[2].str());
      if (first > last) continue;
      mask = ((uint64_t{1} << (last - first + 1)) - 1) << (31 - last);
    } else {
      mask = (uint64_t{1} << (32 - std::stoi(m[1].str()))) - 1;
    }
    if (mask == 0) continue;
    return mask >> std::countr_zero(mask);
  }
  return std::nullopt;
}

std::vector<std::pair<uint64_t, const Instruction*>> absolute_constants(const Function& fn, const Isa& isa) {
  std::vector<std::pair<uint64_t, const Instruction*>> out;
  std::map<std::string, uint64_t> high;  // register -> high part set in it
  const Instruction* previous_word = nullptr;
  for (const auto& insn : fn.instructions) {
    const std::string text = insn.text();
    if (insn.mnemonic == ".word") {
      uint64_t w = static_cast<uint64_t>(parse_number(insn.operands)) & 0xffffffffu;
      out.push_back({w, &insn});
      if (previous_word && previous_word->address + 4 == insn.address) {
        uint64_t p = static_cast<uint64_t>(parse_number(previous_word->operands)) & 0xffffffffu;
        out.push_back({isa.little_endian ? (w << 32 | p) : (p << 32 | w), previous_word});
      }
      previous_word = &insn;
      continue;
    }
    previous_word = nullptr;
    if (is_data(insn)) continue;
    for (const auto& pattern : isa.absolute_immediates)
      for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        out.push_back({std::stoull((*it)[1].str(), nullptr, 16), &insn});
    // A constant formed in steps: the part so far moves up, and the next
    // part is added to it, or two registers' parts are added together.
    bool shifted = false;
    for (const auto& rule : isa.shifts_constant)
      if (std::smatch m; std::regex_match(text, m, rule.pattern)) {
        if (auto h = high.find(m[2].str()); h != high.end())
          high[m[1].str()] = h->second << (parse_number(m[3].str()) + rule.extra);
        shifted = true;
        break;
      }
    if (shifted) continue;
    if (std::smatch m; std::regex_match(text, m, isa.adds_constants)) {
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
        uint64_t v = static_cast<uint64_t>(parse_number(m[rule.high_value].str())) << rule.shift;
        // A 64-bit register takes the high part sign-extended from 32 bits.
        high[m[rule.high_dest].str()] =
            rule.combine == Combine::add_wide ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)))
                                              : v & 0xffffffffu;
      } else if (std::regex_match(text, m, rule.low)) {
        auto h = high.find(m[rule.low_src].str());
        if (h == high.end()) continue;
        int64_t low = parse_number(m[rule.low_value].str());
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
