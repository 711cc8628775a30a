#include "shape_properties.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "data_flow.h"
#include "instruction_facts.h"
#include "verdict_text.h"

namespace suite {
namespace {

using Status = ShapeVerdict::Status;

ShapeVerdict holds() { return {Status::holds, ""}; }
ShapeVerdict fails(std::string detail) { return {Status::fails, std::move(detail)}; }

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
      if (auto m = mask_at(fn.instructions, k, isa); m && *m == wanted) return holds();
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

// The registers that hold a copy of the stack or frame address, moved
// there and offset by immediates (SuperH's unoptimised code addresses its
// frame as mov r14,r1; add #-60,r1; mov.l r4,@(60,r1)), followed one
// instruction at a time where the family's table says how a register is
// copied; any other write to such a register ends its copy.
class FrameCopies {
 public:
  explicit FrameCopies(const Isa& isa) : isa_(isa) {}
  bool holds_frame(const std::string& reg) const { return copies_.contains(reg); }
  void step(const Instruction& insn) {
    const std::string text = insn.text();
    std::smatch m;
    if (std::regex_match(text, m, isa_.copies_register)) {
      const std::string from = m[1].str(), to = m[2].str();
      if (std::regex_match(from, isa_.non_data_base) || copies_.contains(from)) copies_.insert(to);
      else copies_.erase(to);
      return;
    }
    if (std::regex_search(text, m, isa_.adds_immediate) && copies_.contains(m[2].str())) return;
    const auto ops = insn.operand_list();
    if (!ops.empty() && isa_.destination_last && !matches(isa_.all_operands_read, insn)) copies_.erase(ops.back());
  }

 private:
  const Isa& isa_;
  std::set<std::string> copies_;
};

ShapeVerdict memory(const ShapeInput& in, Access kind) {
  const auto& [a, fn, code, isa, name] = in;
  std::vector<std::string> other;
  OwnAddresses own(isa);
  std::set<std::string> got;  // registers that hold the GOT's address (pic_base_holds_got)
  std::set<std::string> frame_derived;  // registers that hold a stack or frame address plus a constant
  FrameCopies frame(isa);                // registers that hold a copy of one
  for (const auto& insn : fn.instructions) {
    own.step(insn);
    auto access = memory_access(insn, isa);
    const bool from_frame = access && (frame_derived.count(access->base) || frame.holds_frame(access->base));
    const bool through_got = access && got.count(access->base);
    frame.step(insn);
    std::smatch m;
    const std::string text = insn.text();
    if (std::regex_match(text, m, isa.derives_address) &&
        (std::regex_search(m[1].str(), isa.non_data_base) || frame_derived.count(m[1].str())))
      frame_derived.insert(m[2].str());
    else
      for (const auto& r : registers_written(insn, isa)) frame_derived.erase(r);
    if (isa.mips64 && isa.mips64->pic_base_holds_got && !is_data(insn)) {
      // A write keeps the GOT's address only where it adds to it.
      const auto ops = insn.operand_list();
      for (const auto& r : registers_written(insn, isa))
        if (got.count(r) && (ops.empty() || std::find(ops.begin() + 1, ops.end(), r) == ops.end())) got.erase(r);
      if (matches(isa.pic_base, insn))
        for (const auto& r : registers_written(insn, isa)) got.insert(r);
    }
    if (!access) continue;
    if (kind == Access::none_stored && access->store) return fails(name + " stores to memory: " + quote(insn));
    bool wanted = kind == Access::loads ? access->load : access->store;
    if (!wanted) continue;
    if (through_got) {
      other.push_back(access->base);
      continue;
    }
    if (!from_frame && (access->base.empty() || !std::regex_search(access->base, isa.non_data_base))) return holds();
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

ShapeVerdict negates(const ShapeInput& in) {
  if (subtracts_from_zero(in.fn, in.isa)) return holds();  // a negation written as 0 - x
  return has_matching(in, in.isa.negate, "no negation");
}

ShapeVerdict signed_comparison(const ShapeInput& in) {
  return has_matching(in, in.isa.signed_condition, "no signed comparison or branch");
}

// A byte widened with its sign, and not cut back to its 8 bits right after
// (SuperH loads every byte with its sign: an unsigned char is loaded with
// mov.b, then zero-extended with extu.b).
ShapeVerdict widens_byte_with_sign(const ShapeInput& in) {
  const auto& code = in.fn.instructions;
  constexpr size_t kNear = 2;
  for (size_t i = 0; i < code.size(); ++i) {
    if (!matches(in.isa.sign_extend_byte, code[i])) continue;
    const auto ops = code[i].operand_list();
    bool cut = false;
    for (size_t k = i + 1; k < code.size() && k <= i + kNear && !ops.empty(); ++k) {
      std::smatch m;
      const std::string text = code[k].text();
      if (std::regex_match(text, m, in.isa.zero_extends_byte) && m[1].str() == ops.back()) cut = true;
    }
    if (!cut) return holds();
  }
  return fails(in.name + " has no byte widened with its sign (" + std::to_string(code.size()) + " instructions)");
}

ShapeVerdict conditional_branches(const ShapeInput& in) {
  size_t n = count_matching(in.fn, in.isa.conditional_branch);
  size_t min = in.a.at("min").get<size_t>();
  if (n >= min) return holds();
  return fails(in.name + " has " + std::to_string(n) + " conditional branches, fewer than " + std::to_string(min));
}

// --- C++ dispatch -------------------------------------------------------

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
  auto ops = call.operand_list();
  // A call that names no register calls through the one last moved into
  // its call register on the way there (mtctr r12 ... bctrl).
  size_t from = c;
  if (ops.empty())
    for (size_t k = c; k-- > 0;) {
      const Instruction& before = fn.instructions[k];
      std::smatch m;
      const std::string text = before.text();
      if (isa.powerpc && std::regex_search(text, m, isa.powerpc->call_register_move)) {
        ops = {m[1].str()};
        from = k;
        break;
      }
      if (is_data(before) || is_call(before, isa) || matches(isa.jump, before) ||
          matches(isa.conditional_branch, before) || matches(isa.ret, before))
        break;
    }
  if (ops.empty()) return none(quote(call) + " names nothing it calls");
  // The slot's load: the call's own memory operand, or the loads that set
  // the register it calls through.
  std::vector<std::pair<size_t, FixedLoad>> slots;
  if (auto m = memory_operand(ops[0], isa)) {
    if (m->indexed) return none(quote(call) + " calls through an indexed address");
    slots.push_back({c, {*m, m->displacement}});
  } else {
    const std::string reg = canonical_register(ops[0], isa);
    Reaching r = reaching(fn, preds, from, reg, isa);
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
// instruction-set tables (isa_table.h). What each one means:
//
//   jump_table      {function}            an indirect jump (through a table of code addresses)
//   unchecked_mask  {function, mask}      walking back from that jump, the index is masked
//                                         with `mask` before any compare or conditional branch
//   absolute_addresses {function, of}     each function in `of` has its address made as an
//                                         absolute constant (immediate, high/low pair, literal word)
//   position_independent_addresses {function, of}
//                                         none of them is, and the function derives a base
//                                         from its own address (pc-relative or through the GOT)
//   record_return   {function, size}      the function returns a record by the target's
//                                         convention (see RecordConvention)
//   calls           {from, to[, count]}   `from` calls `to` (exactly `count` times if given);
//                                         a jump to it is no call
//   call_count      {function, count}     the function makes exactly `count` calls
//   call_sequence   {function, calls}     its calls in address order; a call through a
//                                         register stands for any library function
//   loop            {function}            a backward conditional branch
//   loop_test_after_body  {function}      ... entered by falling into the body, not by a jump to the test
//   loop_test_before_body {function}      ... entered by a jump to the test, or tested at its head
//   data_loads      {function}            a load through a pointer that is not the stack, frame, code or GOT
//   data_stores     {function}            a store through such a pointer
//   no_stores       {function}            no store at all: its variables live in registers
//   negates         {function}            a negation
//   signed_comparison {function}          a signed comparison or branch
//   widens_byte_with_sign {function}      a byte loaded (or extended) with its sign
//   conditional_branches {function, min}  at least `min` conditional branches
//   virtual_call    {function, class, method}
//                                         a call through an object's table: the function loads
//                                         the object's first word (its table), a slot of that
//                                         table at a fixed offset, and calls what it loaded; and
//                                         in the binary's data the table of `class` holds
//                                         `method` in that slot
//   message_handler {function, map, dispatcher}
//                                         the function's address stands in the data object
//                                         `map`, nothing calls or jumps to it directly, and
//                                         `dispatcher` calls through a register or memory
const std::vector<ShapeProperty>& properties() {
  static const std::vector<ShapeProperty> all = {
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

}  // namespace

const ShapeProperty* find_shape_property(const std::string& name) {
  for (const auto& p : properties())
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace suite
