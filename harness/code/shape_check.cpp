#include "shape_check.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "declarations.h"

namespace suite {
namespace {

using Status = ShapeVerdict::Status;

ShapeVerdict holds() { return {Status::holds, ""}; }
ShapeVerdict fails(std::string detail) { return {Status::fails, std::move(detail)}; }

bool matches(const std::regex& pattern, const Instruction& insn) { return std::regex_search(insn.text(), pattern); }

std::string hex(uint64_t v) {
  std::ostringstream out;
  out << "0x" << std::hex << v;
  return out.str();
}

// "`cmp r0, #6` at 0x416"
std::string quote(const Instruction& insn) { return "`" + insn.text() + "` at " + hex(insn.address); }

// A number as the disassembler prints it: "0x1c", "7", "-20".
int64_t parse_number(const std::string& s) {
  bool negative = !s.empty() && s[0] == '-';
  std::string digits = negative ? s.substr(1) : s;
  int64_t v = digits.starts_with("0x") ? static_cast<int64_t>(std::stoull(digits.substr(2), nullptr, 16))
                                       : static_cast<int64_t>(std::stoull(digits, nullptr, 10));
  return negative ? -v : v;
}

size_t count_matching(const Function& fn, const std::regex& pattern) {
  return static_cast<size_t>(
      std::count_if(fn.instructions.begin(), fn.instructions.end(), [&](const auto& i) { return matches(pattern, i); }));
}

bool is_data(const Instruction& insn) { return insn.mnemonic.starts_with('.'); }

// A call of the next instruction (or the one after a delay slot) inside the
// same function: the instruction-set idiom that puts the code's own address
// in the return-address register, not a call of anything.
bool is_pc_fetch(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.call, insn) && insn.target && *insn.target > insn.address &&
         *insn.target <= insn.address + 8 && insn.target_name.find('+') != std::string::npos;
}

bool is_call(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.call, insn) && !matches(isa.pic_base, insn) && !is_pc_fetch(insn, isa);
}

// Whether the function derives a base from its own address: a pc-relative
// or GOT-base instruction, or a call of its own next instruction.
bool derives_own_address(const Function& fn, const Isa& isa) {
  return std::any_of(fn.instructions.begin(), fn.instructions.end(),
                     [&](const Instruction& i) { return matches(isa.pic_base, i) || is_pc_fetch(i, isa); });
}

// The name a call or jump goes to, or "" when it goes through a register
// or into the middle of a function.
std::string callee(const Instruction& insn) {
  if (!insn.target || insn.target_name.find('+') != std::string::npos) return "";
  return plain_symbol(insn.target_name);
}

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

struct MemoryAccess {
  bool load = false, store = false;
  std::string base;
  std::string operand;  // as printed: "0x20(%ebx)", "[x0], #4"
};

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

// The addresses that registers hold from the code's own position, at each
// instruction: a call of the next instruction whose return address a pop
// takes, moved by adds of immediates (i386 PIC code's GOT base).
class OwnAddresses {
 public:
  explicit OwnAddresses(const Isa& isa) : isa_(isa) {}
  void step(const Instruction& insn) {
    const std::string text = insn.text();
    std::smatch m;
    if (pending_ && std::regex_search(text, m, isa_.pops_into)) {
      values_[m[1].str()] = *pending_;
    } else if (std::regex_search(text, m, isa_.adds_immediate) && values_.contains(m[2].str())) {
      values_[m[2].str()] += static_cast<uint64_t>(parse_number(m[1].str()));
    }
    pending_.reset();
    if (is_pc_fetch(insn, isa_)) pending_ = insn.target;
  }
  std::optional<uint64_t> value(const std::string& reg) const {
    auto it = values_.find(reg);
    return it == values_.end() ? std::nullopt : std::optional<uint64_t>(it->second);
  }

 private:
  const Isa& isa_;
  std::optional<uint64_t> pending_;
  std::map<std::string, uint64_t> values_;
};

// The data object a memory access reaches at a known address: one the
// disassembler resolved (a pc-relative operand), or a displacement from a
// register that holds an address from the code's own position.
const DataObject* data_reached(const Instruction& insn, const MemoryAccess& access, const OwnAddresses& own,
                               const Disassembly& code, const Isa& isa) {
  if (insn.target)
    if (const DataObject* o = code.object_at(*insn.target)) return o;
  auto base = own.value(access.base);
  if (!base || access.operand.empty()) return nullptr;
  size_t open = access.operand.find(isa.memory_open);
  int64_t displacement = open == 0 ? 0 : parse_number(access.operand.substr(0, open));
  return code.object_at(*base + static_cast<uint64_t>(displacement));
}

// Whether the function negates by subtracting from a register it has just
// set to zero (within the next few instructions).
bool subtracts_from_zero(const Function& fn, const Isa& isa) {
  constexpr size_t kNear = 4;
  std::map<std::string, size_t> zeroed;  // register -> index where it was zeroed
  for (size_t i = 0; i < fn.instructions.size(); ++i) {
    const std::string text = fn.instructions[i].text();
    std::smatch m;
    if (std::regex_search(text, m, isa.subtracts_from)) {
      auto z = zeroed.find(m[1].str());
      if (z != zeroed.end() && i - z->second <= kNear) return true;
    }
    if (std::regex_search(text, m, isa.zeroes)) zeroed[m[1].matched ? m[1].str() : m[2].str()] = i;
  }
  return false;
}

// Whether the register that `reg` names is read before it is written in
// instructions [from, to), up to the next call (after which argument and
// result registers hold the callee's values): true when read first, false
// when written first, nothing when not mentioned. The destination is the
// first operand, or the last where the instruction set writes it last; a
// register inside a memory operand is read as an address.
std::optional<bool> read_first(const std::vector<Instruction>& code, size_t from, size_t to, const std::regex& reg,
                               const Isa& isa) {
  for (size_t k = from; k < to && k < code.size(); ++k) {
    const Instruction& insn = code[k];
    if (is_data(insn)) continue;
    if (is_call(insn, isa)) break;
    auto ops = insn.operand_list();
    if (ops.empty()) continue;
    size_t destination = isa.destination_last ? ops.size() - 1 : 0;
    bool mentioned = false, read = false;
    for (size_t i = 0; i < ops.size(); ++i) {
      if (!std::regex_search(ops[i], reg)) continue;
      mentioned = true;
      if (i != destination || ops.size() == 1 || ops[i].find(isa.memory_open) != std::string::npos ||
          matches(isa.all_operands_read, insn))
        read = true;
    }
    if (mentioned) return read;
  }
  return std::nullopt;
}

// Every constant the function forms whole, with the instruction that
// completes it: immediates, high/low pairs, and data words in the code.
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
    for (const auto& rule : isa.absolute_pairs) {
      std::smatch m;
      if (std::regex_match(text, m, rule.high)) {
        uint64_t v = static_cast<uint64_t>(parse_number(m[rule.high_value].str())) << rule.shift;
        high[m[rule.high_dest].str()] = v & 0xffffffffu;
      } else if (std::regex_match(text, m, rule.low)) {
        auto h = high.find(m[rule.low_src].str());
        if (h == high.end()) continue;
        int64_t low = parse_number(m[rule.low_value].str());
        uint64_t v = rule.combine == Combine::add ? (h->second + static_cast<uint64_t>(low)) & 0xffffffffu
                                                  : (h->second & 0xffffu) | (static_cast<uint64_t>(low) << 16);
        out.push_back({v, &insn});
      }
    }
  }
  return out;
}

// The kept bits of a mask instruction, shifted down to bit 0 (the index
// may be scaled in the same instruction: "and $0x1c" keeps 7 of index*4).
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

std::string list(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
  return out.empty() ? "none" : out;
}

std::vector<std::string> strings(const nlohmann::json& j) { return j.get<std::vector<std::string>>(); }

// Every call of `name` in the disassembly: the calling function's name and
// body, and the call's index in it.
struct CallSite {
  const std::string& caller;
  const Function& body;
  size_t index;
};

std::vector<CallSite> call_sites(const Disassembly& code, const std::string& name, const Isa& isa) {
  std::vector<CallSite> out;
  for (const auto& [caller, body] : code.functions)
    for (size_t k = 0; k < body.instructions.size(); ++k)
      if (is_call(body.instructions[k], isa) && callee(body.instructions[k]) == name) out.push_back({caller, body, k});
  return out;
}

struct Loop {
  const Instruction* branch;  // the backward branch that closes it
  uint64_t head;
  bool tested_at_head = false;  // closed by a plain jump back to a test that leaves the loop
};

// The test that leaves [head, end) forwards: a conditional branch out, or
// a jump out that a conditional branch in the range can skip.
const Instruction* exit_test(const Function& fn, const Isa& isa, uint64_t head, uint64_t end) {
  const Instruction* tested = nullptr;
  const Instruction* jump_out = nullptr;
  for (const auto& insn : fn.instructions) {
    if (insn.address < head || insn.address >= end) continue;
    bool conditional = matches(isa.conditional_branch, insn);
    if (conditional && insn.target && *insn.target > end) return &insn;
    if (conditional && !tested) tested = &insn;
    if (!jump_out && matches(isa.jump, insn) && insn.target && *insn.target > end) jump_out = &insn;
  }
  return tested && jump_out && tested->address < jump_out->address ? tested : nullptr;
}

// The loops that a test can end: a backward conditional branch, or a plain
// jump back to a head whose loop a conditional branch leaves (the form of a
// loop tested at its head, as some compilers make even unoptimised).
std::vector<Loop> loops(const Function& fn, const Isa& isa) {
  std::vector<Loop> out;
  for (const auto& insn : fn.instructions) {
    if (!insn.target || *insn.target >= insn.address || *insn.target < fn.address) continue;
    if (matches(isa.conditional_branch, insn))
      out.push_back({&insn, *insn.target});
    else if (matches(isa.jump, insn) && exit_test(fn, isa, *insn.target, insn.address))
      out.push_back({&insn, *insn.target, true});
  }
  return out;
}

// The jump placed before the loop's head that enters the loop at its test.
const Instruction* jump_into_test(const Function& fn, const Isa& isa, const Loop& loop) {
  for (const auto& insn : fn.instructions) {
    if (insn.address >= loop.head) break;
    if ((matches(isa.jump, insn) || matches(isa.conditional_branch, insn)) && insn.target &&
        *insn.target > loop.head && *insn.target <= loop.branch->address)
      return &insn;
  }
  return nullptr;
}

// What one property's check is given: the shape's arguments, the function
// it names, the whole disassembly (for callers and other functions) and the
// instruction set's table.
struct ShapeInput {
  const nlohmann::json& a;
  const Function& fn;
  const Disassembly& code;
  const Isa& isa;
  const std::string& name;  // the function's
};

// --- jump tables --------------------------------------------------------

ShapeVerdict jump_table(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  for (const auto& insn : fn.instructions)
    if (!is_data(insn) && matches(isa.indirect_jump, insn)) return holds();
  return fails(name + " has no indirect jump; it makes " + std::to_string(count_matching(fn, isa.compare)) +
               " comparisons and " + std::to_string(count_matching(fn, isa.conditional_branch)) +
               " conditional branches");
}

ShapeVerdict unchecked_mask(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  uint64_t wanted = a.at("mask").get<uint64_t>();
  std::string why;
  for (size_t j = 0; j < fn.instructions.size(); ++j) {
    const Instruction& jump = fn.instructions[j];
    if (is_data(jump) || !matches(isa.indirect_jump, jump)) continue;
    for (size_t k = j; k-- > 0;) {
      const Instruction& insn = fn.instructions[k];
      if (auto m = mask_of(insn, isa); m && *m == wanted) return holds();
      if (matches(isa.compare, insn) || matches(isa.conditional_branch, insn)) {
        why = "before the indirect jump " + quote(jump) + " and after any mask of the index with " +
              std::to_string(wanted) + " stands " + quote(insn) + ": a bounds comparison";
        break;
      }
    }
    if (why.empty()) why = "nothing masks the index with " + std::to_string(wanted) + " before " + quote(jump);
  }
  return fails(why.empty() ? name + " has no indirect jump" : name + ": " + why);
}

// --- addresses of functions ---------------------------------------------

// The functions of `of` whose address the function forms as an absolute
// constant, and those whose address it does not; nullopt with `error` set
// when one of them is not in the disassembly.
struct AddressesFormed {
  std::vector<std::string> absolute, missing;
  std::optional<ShapeVerdict> error;
};

AddressesFormed addresses_formed(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  auto constants = absolute_constants(fn, isa);
  AddressesFormed out;
  for (const auto& target : strings(a.at("of"))) {
    const Function* f = code.find(target);
    if (!f) {
      out.error = fails("no function named " + target + " in the disassembly");
      return out;
    }
    auto same = [&](const auto& c) { return (c.first & isa.code_address_mask) == (f->address & isa.code_address_mask); };
    auto it = std::find_if(constants.begin(), constants.end(), same);
    if (it != constants.end())
      out.absolute.push_back(target + " (" + hex(f->address) + ", " + quote(*it->second) + ")");
    else
      out.missing.push_back(target + " (" + hex(f->address) + ")");
  }
  return out;
}

ShapeVerdict absolute_addresses(const ShapeInput& in) {
  AddressesFormed formed = addresses_formed(in);
  if (formed.error) return *formed.error;
  if (formed.missing.empty()) return holds();
  std::string pc = derives_own_address(in.fn, in.isa) ? "; it derives addresses from its own position instead" : "";
  return fails(in.name + " forms no absolute constant for " + list(formed.missing) + pc);
}

ShapeVerdict position_independent_addresses(const ShapeInput& in) {
  AddressesFormed formed = addresses_formed(in);
  if (formed.error) return *formed.error;
  if (!formed.absolute.empty()) return fails(in.name + " forms absolute addresses: " + list(formed.absolute));
  if (!derives_own_address(in.fn, in.isa))
    return fails(in.name + " never derives a base from its own address (no pc-relative or GOT-base instruction)");
  return holds();
}

// --- records returned by value, by the ABI's convention ------------------

ShapeVerdict record_after_size_word(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  const auto& rule = isa.record;
  int64_t size = a.at("size").get<int64_t>();
  const auto sites = call_sites(code, name, isa);
  for (const auto& site : sites) {
    const auto& body = site.body.instructions;
    size_t w = site.index + 1 + static_cast<size_t>(isa.delay_slots);
    std::smatch m;
    std::string text = w < body.size() ? body[w].text() : "";
    if (!std::regex_match(text, m, rule.size_word))
      return fails("the call of " + name + " " + quote(body[site.index]) + " in " + site.caller +
                   " is not followed by a word giving the record's size (found `" + text + "`)");
    if (parse_number(m[1].str()) != size)
      return fails("the call of " + name + " in " + site.caller + " gives the record's size as `" + text +
                   "`, not " + std::to_string(size));
  }
  if (sites.empty()) return fails("nothing calls " + name);
  if (count_matching(fn, rule.skipping_return) == 0) return fails(name + " never returns past the caller's size word");
  return holds();
}

ShapeVerdict record_in_registers(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  const auto& rule = isa.record;
  const auto& code_ = fn.instructions;
  if (read_first(code_, 0, code_.size(), rule.value_arg, isa) != true)
    return fails(name + " does not read its first argument register as it arrives");
  if (read_first(code_, 0, code_.size(), rule.next_arg, isa) == true)
    return fails(name + " reads a second argument register as it arrives: a hidden pointer, not registers");
  const auto sites = call_sites(code, name, isa);
  for (const auto& site : sites) {
    const auto& body = site.body.instructions;
    size_t after = site.index + 1 + static_cast<size_t>(isa.delay_slots);
    if (read_first(body, after, body.size(), rule.result, isa) != true)
      return fails(site.caller + " does not take the record from the result register after " +
                   quote(body[site.index]));
  }
  if (sites.empty()) return fails("nothing calls " + name);
  return holds();
}

ShapeVerdict record_return(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  const auto& rule = isa.record;
  switch (rule.convention) {
    case RecordConvention::size_word_after_call:
      return record_after_size_word(in);
    case RecordConvention::hidden_pointer_popped:
      if (count_matching(fn, rule.popped_return)) return holds();
      return fails(name + " never returns popping a hidden result pointer");
    case RecordConvention::hidden_pointer: {
      const auto& code_ = fn.instructions;
      if (read_first(code_, 0, code_.size(), rule.hidden, isa) != true)
        return fails(name + " does not read its first argument register as it arrives: no hidden result pointer");
      if (read_first(code_, 0, code_.size(), rule.value_arg, isa) != true)
        return fails(name + " does not read the argument register after the hidden pointer");
      return holds();
    }
    case RecordConvention::registers:
      return record_in_registers(in);
  }
  throw std::logic_error("record convention without a check");
}

// --- calls --------------------------------------------------------------

// The function's calls in address order (the platform's start-up calls left
// out; "" for a call through a register), and the functions it jumps to.
struct CallsMade {
  std::vector<std::string> made, jumps_to, shown;
};

CallsMade calls_made(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  CallsMade out;
  for (const auto& insn : fn.instructions) {
    if (is_call(insn, isa)) {
      std::string to = callee(insn);
      if (std::find(isa.startup_calls.begin(), isa.startup_calls.end(), to) == isa.startup_calls.end())
        out.made.push_back(to);
    } else if (!is_data(insn) && insn.target && (matches(isa.jump, insn) || matches(isa.conditional_branch, insn))) {
      out.jumps_to.push_back(callee(insn));
    }
  }
  for (const auto& m : out.made) out.shown.push_back(m.empty() ? "(through a register)" : m);
  return out;
}

ShapeVerdict calls(const ShapeInput& in) {
  const auto& a = in.a;
  const CallsMade c = calls_made(in);
  const std::string to = a.at("to");
  size_t n = static_cast<size_t>(std::count(c.made.begin(), c.made.end(), to));
  if (a.contains("count") ? n == a.at("count").get<size_t>() : n > 0) return holds();
  std::string detail = in.name + " calls " + to + " " + std::to_string(n) + " times";
  if (a.contains("count")) detail += ", not " + std::to_string(a.at("count").get<size_t>());
  if (std::count(c.jumps_to.begin(), c.jumps_to.end(), to)) detail += "; it jumps to " + to + " instead of calling it";
  return fails(detail + " (its calls: " + list(c.shown) + ")");
}

ShapeVerdict call_count(const ShapeInput& in) {
  const CallsMade c = calls_made(in);
  if (c.made.size() == in.a.at("count").get<size_t>()) return holds();
  return fails(in.name + " makes " + std::to_string(c.made.size()) + " calls, not " +
               std::to_string(in.a.at("count").get<size_t>()) + ": " + list(c.shown));
}

ShapeVerdict call_sequence(const ShapeInput& in) {
  const CallsMade c = calls_made(in);
  auto wanted = strings(in.a.at("calls"));
  bool same = wanted.size() == c.made.size();
  for (size_t i = 0; same && i < c.made.size(); ++i)
    same = in.code.same_function(c.made[i], wanted[i]) || (c.made[i].empty() && !in.code.find(wanted[i]));
  if (same) return holds();
  return fails(in.name + " calls, in order: " + list(c.shown) + "; expected " + list(wanted));
}

// --- loops --------------------------------------------------------------

std::string loop_span(const Loop& loop) { return "the loop " + hex(loop.head) + ".." + hex(loop.branch->address); }

const char* const kNoLoop =
    " has no loop that a test can end: no backward conditional branch, and no jump back to a test that leaves the loop";

ShapeVerdict loop(const ShapeInput& in) {
  if (loops(in.fn, in.isa).empty()) return fails(in.name + kNoLoop);
  return holds();
}

ShapeVerdict loop_test_after_body(const ShapeInput& in) {
  auto found = loops(in.fn, in.isa);
  if (found.empty()) return fails(in.name + kNoLoop);
  std::string why;
  for (const auto& loop : found) {
    if (loop.tested_at_head) {
      why = loop_span(loop) + " is tested at its head and closed by " + quote(*loop.branch) +
            ", which jumps back to the test";
      continue;
    }
    const Instruction* entry = jump_into_test(in.fn, in.isa, loop);
    if (!entry) return holds();
    why = loop_span(loop) + " is entered by " + quote(*entry) + " at its test, which so comes before the body";
  }
  return fails(in.name + ": " + why);
}

// Whether the loop's first branch leaves it: a loop tested at its head.
bool first_branch_leaves(const Function& fn, const Isa& isa, const Loop& loop) {
  for (const auto& insn : fn.instructions) {
    if (insn.address < loop.head || insn.address >= loop.branch->address) continue;
    if (matches(isa.conditional_branch, insn) && insn.target && *insn.target > loop.branch->address) return true;
    if (matches(isa.conditional_branch, insn) || matches(isa.jump, insn) || is_call(insn, isa)) break;
  }
  return false;
}

ShapeVerdict loop_test_before_body(const ShapeInput& in) {
  auto found = loops(in.fn, in.isa);
  if (found.empty()) return fails(in.name + kNoLoop);
  std::string why;
  for (const auto& loop : found) {
    if (loop.tested_at_head) return holds();
    if (jump_into_test(in.fn, in.isa, loop)) return holds();
    if (first_branch_leaves(in.fn, in.isa, loop)) return holds();
    why = loop_span(loop) + " runs its body before the first test: it is entered at its head and tested by " +
          quote(*loop.branch);
  }
  return fails(in.name + ": " + why);
}

// --- memory -------------------------------------------------------------

enum class Access { loads, stores, none_stored };

ShapeVerdict memory(const ShapeInput& in, Access kind) {
  const auto& [a, fn, code, isa, name] = in;
  std::vector<std::string> other;
  OwnAddresses own(isa);
  for (const auto& insn : fn.instructions) {
    own.step(insn);
    auto access = memory_access(insn, isa);
    if (!access) continue;
    if (kind == Access::none_stored && access->store) return fails(name + " stores to memory: " + quote(insn));
    bool wanted = kind == Access::loads ? access->load : access->store;
    if (!wanted) continue;
    if (access->base.empty() || !std::regex_search(access->base, isa.non_data_base)) return holds();
    if (data_reached(insn, *access, own, code, isa)) return holds();
    other.push_back(access->base);
  }
  if (kind == Access::none_stored) return holds();
  std::string what = kind == Access::loads ? "loads" : "stores";
  return fails(name + " " + what + " nothing through a pointer to data; its " + what + " (" +
               std::to_string(other.size()) + ") all address the stack, frame, code or GOT");
}

ShapeVerdict data_loads(const ShapeInput& in) { return memory(in, Access::loads); }
ShapeVerdict data_stores(const ShapeInput& in) { return memory(in, Access::stores); }
ShapeVerdict no_stores(const ShapeInput& in) { return memory(in, Access::none_stored); }

// --- single instructions ------------------------------------------------

ShapeVerdict has_matching(const ShapeInput& in, const std::regex& pattern, const std::string& what) {
  if (count_matching(in.fn, pattern)) return holds();
  return fails(in.name + " has " + what + " (" + std::to_string(in.fn.instructions.size()) + " instructions)");
}

ShapeVerdict negates(const ShapeInput& in) {
  if (subtracts_from_zero(in.fn, in.isa)) return holds();  // a negation written as 0 - x
  return has_matching(in, in.isa.negate, "no negation");
}

ShapeVerdict signed_comparison(const ShapeInput& in) {
  return has_matching(in, in.isa.signed_condition, "no signed comparison or branch");
}

ShapeVerdict widens_byte_with_sign(const ShapeInput& in) {
  return has_matching(in, in.isa.sign_extend_byte, "no byte widened with its sign");
}

ShapeVerdict conditional_branches(const ShapeInput& in) {
  size_t n = count_matching(in.fn, in.isa.conditional_branch);
  size_t min = in.a.at("min").get<size_t>();
  if (n >= min) return holds();
  return fails(in.name + " has " + std::to_string(n) + " conditional branches, fewer than " + std::to_string(min));
}

// --- C++ dispatch -------------------------------------------------------

// A memory operand taken apart: "0x28(%rax)", "*0x28(%rax)", "[r4, #20]",
// "[x0]"; indexed when a second register adds to the base.
struct MemoryOperand {
  std::string base;
  int64_t displacement = 0;
  bool indexed = false;
};

std::string trimmed(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

bool is_number(const std::string& s) {
  static const std::regex number(R"(^-?(0x[0-9a-f]+|\d+)$)");
  return std::regex_match(s, number);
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

// The registers an instruction writes, in operand order: a load's every
// register operand besides the address (ARM's ldrd, AArch64's ldp), else
// its destination (a register list counts whole: pop {r4, r5}).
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

// Where control comes from into each instruction of a function: the one
// before it unless that one never falls through, and each branch to it.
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

// The instructions whose value of `reg` can reach instruction `at`,
// walking back along every path; `unknown` says why some path has none
// that this function shows (it starts at the function's entry, or a call
// on the way may have changed the register).
struct Reaching {
  std::vector<size_t> definitions;
  std::string unknown;
};

Reaching reaching(const Function& fn, const std::vector<std::vector<size_t>>& preds, size_t at,
                  const std::string& reg, const Isa& isa) {
  Reaching out;
  std::set<size_t> seen;
  std::vector<size_t> work = preds[at];
  if (work.empty()) out.unknown = "nothing comes before " + quote(fn.instructions[at]);
  while (!work.empty()) {
    size_t q = work.back();
    work.pop_back();
    if (!seen.insert(q).second) continue;
    const Instruction& insn = fn.instructions[q];
    if (is_call(insn, isa)) {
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

// A load of `reg` from a fixed place: the memory operand, and the offset of
// `reg`'s word from it (a pair load's second register is one word on).
struct FixedLoad {
  MemoryOperand from;
  int64_t offset = 0;
};

std::optional<FixedLoad> fixed_load(const Instruction& insn, const std::string& reg, const Isa& isa, unsigned word) {
  auto access = memory_access(insn, isa);
  if (!access || !access->load) return std::nullopt;
  auto m = memory_operand(access->operand.empty() ? insn.operands : access->operand, isa);
  if (!m || m->indexed || m->base.empty()) return std::nullopt;
  auto written = registers_written(insn, isa);
  auto it = std::find(written.begin(), written.end(), reg);
  if (it == written.end()) return std::nullopt;
  return FixedLoad{*m, m->displacement + static_cast<int64_t>(it - written.begin()) * word};
}

// An indirect call whose target is a slot of an object's table: the slot's
// offset, and the instructions that load the table and the slot.
struct TableCall {
  const Instruction* call;
  int64_t slot = 0;
  std::vector<const Instruction*> loads;  // the table's, then the slot's
};

// Whether the call at `c` goes through an object's table; `why` says what
// it goes through instead.
std::optional<TableCall> table_call(const Function& fn, const std::vector<std::vector<size_t>>& preds, size_t c,
                                    const Isa& isa, unsigned word, std::string& why) {
  const Instruction& call = fn.instructions[c];
  auto none = [&why](std::string what) -> std::optional<TableCall> {
    why = std::move(what);
    return std::nullopt;
  };
  const auto ops = call.operand_list();
  if (ops.empty()) return none(quote(call) + " names nothing it calls");
  // The slot's load: the call's own memory operand, or the loads that set
  // the register it calls through.
  std::vector<std::pair<size_t, FixedLoad>> slots;
  if (auto m = memory_operand(ops[0], isa)) {
    if (m->indexed) return none(quote(call) + " calls through an indexed address");
    slots.push_back({c, {*m, m->displacement}});
  } else {
    const std::string reg = canonical_register(ops[0], isa);
    Reaching r = reaching(fn, preds, c, reg, isa);
    if (!r.unknown.empty() || r.definitions.empty())
      return none(quote(call) + ": where " + reg + " comes from is not shown (" + r.unknown + ")");
    for (size_t d : r.definitions) {
      auto load = fixed_load(fn.instructions[d], reg, isa, word);
      if (!load) return none(quote(call) + " calls " + reg + ", set by " + quote(fn.instructions[d]) +
                              ", which loads no slot at a fixed offset");
      slots.push_back({d, *load});
    }
  }
  std::optional<TableCall> out;
  for (const auto& [at, slot] : slots) {
    if (out && out->slot != slot.offset)
      return none(quote(call) + " calls a slot at " + hex(static_cast<uint64_t>(out->slot)) + " on one path and at " +
                   hex(static_cast<uint64_t>(slot.offset)) + " on another");
    // The table: a word loaded from the object's start, through a register.
    const std::string table = canonical_register(slot.from.base, isa);
    Reaching r = reaching(fn, preds, at, table, isa);
    if (!r.unknown.empty() || r.definitions.empty())
      return none(quote(call) + ": the slot is read through " + table + ", and where that comes from is not shown (" +
                   r.unknown + ")");
    if (!out) out = TableCall{&call, slot.offset, {}};
    for (size_t d : r.definitions) {
      auto load = fixed_load(fn.instructions[d], table, isa, word);
      if (!load || load->offset != 0 || std::regex_search(load->from.base, isa.stack_or_code_base))
        return none(quote(call) + ": the slot is read through " + table + ", set by " + quote(fn.instructions[d]) +
                     ", which is no load of an object's first word");
      out->loads.push_back(&fn.instructions[d]);
    }
    if (at != c) out->loads.push_back(&fn.instructions[at]);  // else the call reads the slot itself
  }
  return out;
}

std::string function_name(const Disassembly& code, uint64_t address, const Isa& isa) {
  const Function* f = code.function_at(address & isa.code_address_mask);
  return f ? demangled(f->name) : "no function";
}

ShapeVerdict virtual_call(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  if (code.pointer_bytes == 0) return fails("the binary's data was not read: no table can be looked at");
  if (isa.delay_slots > 0)
    return fails("where a register's value comes from is not followed on " + isa.name +
                 ", whose branches have delay slots");
  const std::string cls = a.at("class"), method_name = a.at("method");
  const DataObject* table = code.find_object("vtable for " + cls);
  if (!table) return fails("no table of " + cls + " (no data object \"vtable for " + cls + "\") in the binary");
  const Function* method = code.find(method_name);
  if (!method) return fails("no function named " + method_name + " in the disassembly");
  // The object's table pointer points past the table's offset-to-top and
  // type information words, at its first slot.
  const uint64_t first_slot = table->address + 2 * code.pointer_bytes;
  const auto preds = predecessors(fn, isa);
  std::vector<std::string> other;
  for (size_t c = 0; c < fn.instructions.size(); ++c) {
    const Instruction& insn = fn.instructions[c];
    if (!is_call(insn, isa) || insn.target) continue;
    std::string why;
    auto call = table_call(fn, preds, c, isa, code.pointer_bytes, why);
    if (!call) {
      other.push_back(why);
      continue;
    }
    const uint64_t slot_address = first_slot + static_cast<uint64_t>(call->slot);
    auto held = code.code_pointers.find(slot_address);
    std::string found = "slot " + hex(static_cast<uint64_t>(call->slot)) + " of the table of " + cls + " (" +
                        hex(slot_address) + ")";
    if (held == code.code_pointers.end()) {
      other.push_back(quote(insn) + " calls " + found + ", which holds no code address");
      continue;
    }
    if ((held->second & isa.code_address_mask) != (method->address & isa.code_address_mask)) {
      other.push_back(quote(insn) + " calls " + found + ", which holds " +
                      function_name(code, held->second, isa) + " (" + hex(held->second) + "), not " + method_name);
      continue;
    }
    std::string loads;
    for (const auto* l : call->loads) loads += (loads.empty() ? "" : ", ") + quote(*l);
    return {Status::holds, quote(insn) + " after " + loads + " calls " + found + ", which holds " + method_name +
                               " (" + hex(held->second) + ")"};
  }
  if (other.empty()) return fails(name + " makes no call through a register or memory");
  return fails(name + " makes no call through the table of " + cls + " to " + method_name + ": " + list(other));
}

ShapeVerdict message_handler(const ShapeInput& in) {
  const auto& [a, fn, code, isa, name] = in;
  if (code.pointer_bytes == 0) return fails("the binary's data was not read: no message map can be looked at");
  const std::string map_name = a.at("map"), dispatcher_name = a.at("dispatcher");
  const DataObject* map = code.find_object(map_name);
  if (!map) return fails("no data object named " + map_name + " in the binary");
  const uint64_t handler = fn.address & isa.code_address_mask;
  // Its address stands in the map's data.
  std::vector<std::string> stored, held;
  for (auto it = code.code_pointers.lower_bound(map->address);
       it != code.code_pointers.end() && it->first < map->address + map->size; ++it) {
    if ((it->second & isa.code_address_mask) == handler)
      stored.push_back(hex(it->first) + " (" + map_name + "+" + hex(it->first - map->address) + ")");
    else
      held.push_back(function_name(code, it->second, isa));
  }
  if (stored.empty())
    return fails(map_name + " (" + hex(map->address) + ", " + std::to_string(map->size) + " bytes) holds no address of " +
                 name + " (" + hex(fn.address) + "); the code addresses it holds: " + list(held));
  // Nothing calls it, or jumps to it, by its address.
  for (const auto& [caller, body] : code.functions)
    for (const auto& insn : body.instructions)
      if (!is_data(insn) && insn.target && (*insn.target & isa.code_address_mask) == handler &&
          (is_call(insn, isa) || matches(isa.jump, insn) || matches(isa.conditional_branch, insn)))
        return fails(name + " is reached directly, not through " + map_name + ": " + quote(insn) + " in " +
                     demangled(caller));
  // The dispatch calls through a register or memory.
  const Function* dispatcher = code.find(dispatcher_name);
  if (!dispatcher) return fails("no function named " + dispatcher_name + " in the disassembly");
  for (const auto& insn : dispatcher->instructions)
    if (is_call(insn, isa) && !insn.target)
      return {Status::holds, demangled(name) + " (" + hex(fn.address) + ") stands at " + list(stored) +
                                 ", nothing calls it directly, and " + dispatcher_name + " calls through " +
                                 quote(insn)};
  return fails(dispatcher_name + " makes no call through a register or memory, so it cannot reach " + name +
               " through " + map_name);
}

// --- the properties -----------------------------------------------------

// Every shape property: its name in a declaration, the arguments it needs
// (all required), those it may take besides, and its check. A new property
// is a row here, its check above, and whatever its check needs of the
// instruction-set tables (isa_table.h).
struct Property {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> optional;
  ShapeVerdict (*check)(const ShapeInput&);
};

const std::vector<Property>& properties() {
  static const std::vector<Property> all = {
      {"jump_table", {"function"}, {}, jump_table},
      {"unchecked_mask", {"function", "mask"}, {}, unchecked_mask},
      {"absolute_addresses", {"function", "of"}, {}, absolute_addresses},
      {"position_independent_addresses", {"function", "of"}, {}, position_independent_addresses},
      {"record_return", {"function", "size"}, {}, record_return},
      {"calls", {"from", "to"}, {"count"}, calls},
      {"call_count", {"function", "count"}, {}, call_count},
      {"call_sequence", {"function", "calls"}, {}, call_sequence},
      {"loop", {"function"}, {}, loop},
      {"loop_test_after_body", {"function"}, {}, loop_test_after_body},
      {"loop_test_before_body", {"function"}, {}, loop_test_before_body},
      {"data_loads", {"function"}, {}, data_loads},
      {"data_stores", {"function"}, {}, data_stores},
      {"no_stores", {"function"}, {}, no_stores},
      {"negates", {"function"}, {}, negates},
      {"signed_comparison", {"function"}, {}, signed_comparison},
      {"widens_byte_with_sign", {"function"}, {}, widens_byte_with_sign},
      {"conditional_branches", {"function", "min"}, {}, conditional_branches},
      {"virtual_call", {"function", "class", "method"}, {}, virtual_call},
      {"message_handler", {"function", "map", "dispatcher"}, {}, message_handler},
  };
  return all;
}

const Property* find_property(const std::string& name) {
  for (const auto& p : properties())
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace

std::vector<CallInstruction> call_instructions(const Function& fn, const Isa& isa) {
  std::vector<CallInstruction> out;
  for (const auto& insn : fn.instructions)
    if (!is_data(insn) && matches(isa.call, insn) && !is_pc_fetch(insn, isa)) out.push_back({insn.address, callee(insn)});
  return out;
}

bool is_indirect_jump(const Instruction& insn, const Isa& isa) {
  return !is_data(insn) && matches(isa.indirect_jump, insn);
}

std::string Shape::describe() const {
  if (property == "calls") return "calls " + arguments.at("from").get<std::string>() + " -> " +
                                  arguments.at("to").get<std::string>();
  return property + " in " + arguments.at("function").get<std::string>();
}

std::vector<Shape> declared_shapes(const nlohmann::json& build, const std::vector<std::string>& variants,
                                   const std::vector<std::string>& targets) {
  std::vector<Shape> out;
  if (!build.contains("shapes")) return out;
  for (const auto& entry : build.at("shapes")) {
    Shape s;
    s.property = entry.at("property").get<std::string>();
    const Property* known = find_property(s.property);
    if (!known) throw std::runtime_error("unknown shape property '" + s.property + "'");
    std::set<std::string> allowed(known->arguments.begin(), known->arguments.end());
    allowed.insert(known->optional.begin(), known->optional.end());
    for (const auto& [key, value] : entry.items()) {
      if (key == "property") continue;
      if (key == "narrowed") {
        for (const auto& [where, reason] : value.items()) {
          const auto slash = where.find('/');
          const std::string target = slash == std::string::npos ? where : where.substr(slash + 1);
          if (slash != std::string::npos &&
              std::find(variants.begin(), variants.end(), where.substr(0, slash)) == variants.end())
            throw std::runtime_error(s.property + ": narrowed for unknown build variant in '" + where + "'");
          if (std::find(targets.begin(), targets.end(), target) == targets.end())
            throw std::runtime_error(s.property + ": narrowed for unknown target '" + target + "'");
          if (!reason.is_string() || reason.get<std::string>().empty())
            throw std::runtime_error(s.property + ": narrowed on " + where + " without a reason");
          s.narrowed[where] = reason.get<std::string>();
        }
        continue;
      }
      if (!allowed.count(key)) throw std::runtime_error("shape " + s.property + " takes no argument '" + key + "'");
      s.arguments[key] = value;
    }
    for (const auto& key : known->arguments)
      if (!s.arguments.contains(key)) throw std::runtime_error("shape " + s.property + " needs '" + key + "'");
    out.push_back(std::move(s));
  }
  return out;
}

ShapeVerdict check_shape(const Shape& shape, const Disassembly& code, const Isa& isa, const ShapeBuild& build) {
  if (!build.variant.empty())
    if (auto n = shape.narrowed.find(build.variant + "/" + build.target); n != shape.narrowed.end())
      return {Status::narrowed, n->second};
  if (build.primary_compiler)
    if (auto n = shape.narrowed.find(build.target); n != shape.narrowed.end()) return {Status::narrowed, n->second};
  const std::string name = shape.arguments.contains("function") ? shape.arguments.at("function").get<std::string>()
                                                                 : shape.arguments.at("from").get<std::string>();
  const Function* fn = code.find(name);
  if (!fn) return fails("no function named " + name + " in the disassembly");
  return find_property(shape.property)->check({shape.arguments, *fn, code, isa, fn->name});
}

}  // namespace suite
