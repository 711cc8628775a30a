#include "truth_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "binary_view.h"
#include "disassembly.h"
#include "dwarf_dump.h"
#include "dwarf_info.h"
#include "elf_image.h"
#include "hex.h"
#include "instruction_facts.h"
#include "jump_tables.h"
#include "origin.h"
#include "pe_file.h"
#include "read_cache.h"
#include "subprocess.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// --- functions ------------------------------------------------------------

void check_functions(const Truth& truth, const TruthCheckInput& in, const BinaryView& binary,
                     const BinaryView& unstripped, std::vector<std::string>& problems) {
  const Disassembly& code = unstripped.code();
  const ProgramMemory& memory = binary.memory();
  const uint64_t mask = in.isa->code_address_mask;
  // A local name may stand for several functions (static functions of
  // several files of a static C library): a symbol must match one of them.
  std::multimap<std::string, const TruthFunction*> by_name;
  for (const auto& f : truth.functions) {
    by_name.emplace(f.name, &f);
    for (const auto& a : f.aliases) by_name.emplace(a, &f);
  }
  const BinaryFacts& facts = unstripped.facts();
  // Aliases may record different sizes: a function is as long as the longest.
  std::map<uint64_t, uint64_t> longest;
  for (const auto& s : facts.defined)
    if (s.kind == "function") longest[s.address & mask] = std::max(longest[s.address & mask], s.size.value_or(0));
  size_t symbols = 0;
  for (const auto& s : facts.defined) {
    if (s.kind != "function") continue;
    ++symbols;
    auto [first, last] = by_name.equal_range(s.name);
    if (first == last) {
      problems.push_back("functions: the symbol " + s.name + " at " + hex(s.address) + " is not listed");
      continue;
    }
    const uint64_t start = s.address & mask;
    const TruthFunction* f = nullptr;
    for (auto it = first; it != last; ++it)
      if (it->second->start == start) f = it->second;
    if (!f) {
      problems.push_back("functions: " + s.name + " starts at " + hex(first->second->start) +
                         " in the file, the symbol table says " + hex(start));
      continue;
    }
    if (s.size && f->size != longest[start])
      problems.push_back("functions: " + s.name + " is " + std::to_string(f->size) +
                         " bytes, the symbol table says " + std::to_string(longest[start]));
  }
  if (symbols == 0) problems.push_back("functions: " + in.symbols.string() + " has no function symbols to compare");
  // The disassembly starts a function at each start in code, or at least an
  // instruction there (it keeps one function per name, and a local name may
  // recur).
  std::set<uint64_t> starts;
  for (const auto& [name, fn] : code.functions) {
    starts.insert(fn.address & mask);
    for (const auto& i : fn.instructions)
      if (!i.mnemonic.starts_with('.')) starts.insert(i.address);
  }
  for (const auto& f : truth.functions)
    if (f.size > 0 && !starts.count(f.start))
      problems.push_back("functions: the disassembly starts no function at " + hex(f.start) + " (" + f.name + ")");
  if (!binary.is_elf()) return;
  // .eh_frame: a description that covers a function's start spans it exactly.
  FrameTable frames(in.readelf, in.symbols);
  for (const auto& f : truth.functions) {
    const uint64_t start = f.start, size = f.size;
    if (size == 0) continue;
    auto range = frames.covering(start);
    if (!range) continue;
    // Hand-written C library code may describe a stretch that starts before
    // a function's symbol (x86_64's _dl_tlsdesc_undefweak): there the symbol
    // decides; the sample's functions and every description that starts at a
    // function must match it exactly.
    if (range->start != start && f.origin != origin::source) continue;
    // 64-bit PowerPC: the C library's hand-written functions describe
    // their code only, and their symbols also cover the traceback table
    // after it, which starts with a zero word.
    uint64_t word = 1;
    if (in.isa->traceback_tables && f.origin != origin::source && range->start == start &&
        range->end < start + size && read_entry(memory, range->end, 4, word) && word == 0)
      continue;
    // ... or give a symbol a size that runs over the functions after it
    // (64-bit SPARC's _dl_runtime_resolve_1, whose .size stands after the
    // profiling helpers that follow it): where the description ends at the
    // next function's start inside that size, it spans the function itself.
    if (f.origin != origin::source && range->start == start && range->end < start + size &&
        std::any_of(truth.functions.begin(), truth.functions.end(),
                    [&](const TruthFunction& g) { return g.start == range->end; }))
      continue;
    if (range->start != start || range->end != start + size)
      problems.push_back("functions: " + f.name + " is [" + hex(start) + ", " +
                         hex(start + size) + "), its .eh_frame description [" + hex(range->start) + ", " +
                         hex(range->end) + ")");
  }
}

// --- code: jump tables and calls -----------------------------------------

// The instructions of a binary's own disassembly by address, and the range
// of each function the file lists.
struct CodeIndex {
  std::map<uint64_t, const Instruction*> at;
  std::map<std::string, std::pair<uint64_t, uint64_t>> range;

  CodeIndex(const Truth& truth, const Disassembly& own) {
    for (const auto& [name, fn] : own.functions)
      for (const auto& i : fn.instructions) at[i.address] = &i;
    for (const auto& f : truth.functions) range[f.name] = {f.start, f.start + f.size};
  }
  bool boundary(uint64_t a) const { return at.count(a) && !at.at(a)->mnemonic.starts_with('.'); }
};

// Each table's jump and entries; returns the jumps that take a table.
std::set<uint64_t> check_jump_tables(const Truth& truth, const Isa& isa, const ProgramMemory& memory,
                                     const CodeIndex& index, std::vector<std::string>& problems) {
  const auto& at = index.at;
  const auto& range = index.range;
  auto boundary = [&](uint64_t a) { return index.boundary(a); };
  std::set<uint64_t> table_jumps;
  for (const auto& t : truth.jump_tables) {
    const std::string& fn = t.function;
    const uint64_t jump = t.jump, table = t.table;
    const std::string where = "jump_tables: " + fn + "'s table at " + hex(table);
    table_jumps.insert(jump);
    if (!at.count(jump) || !is_indirect_jump(*at.at(jump), isa))
      problems.push_back(where + ": its jump at " + hex(jump) + " is no indirect jump");
    auto [low, high] = range.count(fn) ? range.at(fn) : std::pair<uint64_t, uint64_t>{0, 0};
    const auto& targets = t.targets;
    const unsigned size = static_cast<unsigned>(t.entry_size);
    const std::optional<JumpTableForm> form = form_named(t.form);
    if ((form == JumpTableForm::code_relative || form == JumpTableForm::base_relative) && !t.base) {
      problems.push_back(where + ": its entries are " + t.form + ", but it gives no base");
      continue;
    }
    if (form == JumpTableForm::base_relative && t.base_symbol.empty()) {
      // A base that no symbol names is the GOT pointer that the function
      // sets from its own address as it starts (Alpha's gp).
      auto instruction = [&](uint64_t a) { return at.count(a) ? at.at(a) : nullptr; };
      const auto gp = own_base(low, instruction(low), instruction(low + 4), isa);
      if (!gp || *gp != *t.base)
        problems.push_back(where + ": its base " + hex(*t.base) + " is not the GOT pointer that " + fn +
                           (gp ? " sets from its own address (" + hex(*gp) + ")" : " sets, as it sets none"));
    }
    for (size_t i = 0; i < targets.size(); ++i) {
      uint64_t entry = 0;
      if (form == JumpTableForm::branches) {
        // Each entry is a branch instruction: it must be one, to the target.
        const uint64_t a = table + i * size;
        const Instruction* b = at.count(a) ? at.at(a) : nullptr;
        if (!b || !std::regex_search(b->text(), isa.jump) || !b->target)
          problems.push_back(where + ": entry " + std::to_string(i) + " at " + hex(a) + " is no branch");
        else if ((*b->target & isa.code_address_mask) != targets[i])
          problems.push_back(where + ": entry " + std::to_string(i) + " branches to " + hex(*b->target) +
                             ", the file says " + hex(targets[i]));
        if (targets[i] < low || targets[i] >= high || !boundary(targets[i]))
          problems.push_back(where + ": entry " + std::to_string(i) + " (" + hex(targets[i]) +
                             ") is no instruction boundary inside " + fn);
        continue;
      }
      if (!read_entry(memory, table + i * size, size, entry)) {
        problems.push_back(where + ": entry " + std::to_string(i) + " lies outside the program");
        continue;
      }
      int64_t e = static_cast<int64_t>(entry);
      if (size < 8 && form != JumpTableForm::absolute && !(form == JumpTableForm::table_relative && t.scale == 2)) {
        const uint64_t sign = uint64_t{1} << (size * 8 - 1);
        e = static_cast<int64_t>((entry ^ sign) - sign);
      }
      const uint64_t scale = t.scale;
      uint64_t decoded = form == JumpTableForm::absolute         ? entry
                         : form == JumpTableForm::table_relative ? table + static_cast<uint64_t>(e) * scale
                                                    : *t.base + static_cast<uint64_t>(e) * scale;
      decoded &= isa.code_address_mask;
      if (decoded != targets[i])
        problems.push_back(where + ": entry " + std::to_string(i) + " leads to " + hex(decoded) + ", the file says " +
                           hex(targets[i]));
      if (targets[i] < low || targets[i] >= high || !boundary(targets[i]))
        problems.push_back(where + ": entry " + std::to_string(i) + " (" + hex(targets[i]) +
                           ") is no instruction boundary inside " + fn);
    }
  }
  for (const auto& m : truth.missing.jump_tables) problems.push_back("jump_tables: not found: " + m);
  return table_jumps;
}

// Each listed call and tail call; `listed` and `tail_calls` take their
// addresses.
void check_listed_calls(const Truth& truth, const Isa& isa, const Disassembly& named, const CodeIndex& index,
                        std::set<uint64_t>& listed, std::set<uint64_t>& tail_calls,
                        std::vector<std::string>& problems) {
  const auto& at = index.at;
  const auto& range = index.range;
  for (const auto& c : truth.calls) {
    const uint64_t a = c.address;
    const std::string where = "calls: " + c.function + " at " + hex(a);
    if (c.tail) {
      // An indirect jump that takes no table: its code bounds no index.
      tail_calls.insert(a);
      if (!at.count(a) || !is_indirect_jump(*at.at(a), isa) || c.callee != "indirect")
        problems.push_back(where + " is no indirect jump, as a tail call through a code pointer is");
      else if (const Function* fn = named.function_at(range.count(c.function) ? range.at(c.function).first : 0);
               fn && bounds_an_index(*fn, *at.at(a), isa))
        problems.push_back(where + " is listed as a tail call, but the code before it bounds an index as a table's "
                                   "dispatch does");
      continue;
    }
    listed.insert(a);
    if (!at.count(a) || !std::regex_search(at.at(a)->text(), isa.call)) {
      problems.push_back(where + " is no call instruction");
      continue;
    }
    const Instruction& insn = *at.at(a);
    if (c.callee == "indirect") {
      if (insn.target && insn.target_name.find('+') == std::string::npos)
        problems.push_back(where + " is listed as indirect but calls " + hex(*insn.target));
    } else if (!insn.target || !c.target || (*insn.target & isa.code_address_mask) != *c.target) {
      problems.push_back(where + " calls " + (insn.target ? hex(*insn.target) : std::string("through a register")) +
                         ", the file says " + (c.target ? hex(*c.target) : std::string("no target")) + " (" +
                         c.callee + ")");
    }
  }
}

// `own`: the binary's own disassembly, with or without symbols (which
// addresses are instructions, and what each is); `named`: its unstripped
// build's.
void check_code(const Truth& truth, const TruthCheckInput& in, const ProgramMemory& memory, const Disassembly& own,
                const Disassembly& named, std::vector<std::string>& problems) {
  const Isa& isa = *in.isa;
  const CodeIndex index(truth, own);
  const std::set<uint64_t> table_jumps = check_jump_tables(truth, isa, memory, index, problems);
  std::set<uint64_t> listed, tail_calls;
  check_listed_calls(truth, isa, named, index, listed, tail_calls, problems);
  // Nothing left out: every call instruction and indirect jump in the
  // project's functions, as the disassembly of the unstripped build gives them.
  for (const auto& f : truth.functions) {
    if (f.origin != origin::source) continue;
    const Function* fn = named.function_at(f.start);
    if (!fn) fn = named.find(f.name);
    if (!fn) continue;
    for (const auto& c : call_instructions(*fn, isa))
      if (!listed.count(c.address)) problems.push_back("calls: the call at " + hex(c.address) + " in " + fn->name + " is not listed");
    for (const auto& i : fn->instructions)
      if (i.address < f.start + f.size && is_indirect_jump(i, isa) &&
          !table_jumps.count(i.address) && !tail_calls.count(i.address))
        problems.push_back("jump_tables: the indirect jump at " + hex(i.address) + " in " + fn->name +
                           " has no table, nor is it listed as a tail call");
  }
}

// --- origins ----------------------------------------------------------------

// A file of the project: the suite's builds map the checkout to "." and the
// build directory to "build" (-ffile-prefix-map, -fdebug-prefix-map), so
// the debug information names the project's files by relative paths, and
// the system's and the toolchain's headers by their absolute ones.
bool project_file(const std::string& file) { return !file.empty() && file.front() != '/'; }

// Every function of the project's own code is "source": each that the debug
// build's DWARF declares in a file of the project (by its symbol's name,
// and where the debug build is the binary itself by its code's addresses
// too), and each that the project's objects and libraries define as a
// global function (the one definition of a function a program may have;
// the templates and inline functions they instantiate are weak, and of
// whichever header declares them). A part or copy the compiler made of
// such a function (name.cold, name.isra.0) is the project's too: neither a
// C nor a mangled name has a dot, so its function is the name before the
// first.
void check_origins(const Truth& truth, const TruthCheckInput& in, std::vector<std::string>& problems) {
  std::map<std::string, std::string> project;  // symbol: why it is the project's
  // Where the debug build is this very binary, its code too: a function of
  // internal linkage has no linkage name in the DWARF to be found by.
  std::map<uint64_t, std::pair<uint64_t, std::string>> code;  // low: high, why
  const bool same_code = !in.debug.empty() && fs::equivalent(in.debug, in.symbols);
  if (!in.debug.empty())
    for (const auto& f : read_code_functions(in.debug)) {
      if (!project_file(f.decl_file)) continue;
      const std::string why = "the debug build's DWARF declares " + f.symbol + " in " + f.decl_file;
      project.emplace(f.symbol, why);
      if (same_code)
        for (const auto& [low, high] : f.ranges) code[low & in.isa->code_address_mask] = {high, why};
    }
  for (const auto& file : in.project_code)
    for (const auto& s : defined_symbols(in.objdump, file))
      if (s.global && s.function) project.emplace(s.name, "the project's " + file.filename().string() + " defines it");
  auto why_project = [&](const TruthFunction& f) -> std::string {
    std::vector<std::string> names = {f.name};
    names.insert(names.end(), f.aliases.begin(), f.aliases.end());
    for (const auto& n : names)
      if (auto it = project.find(n.substr(0, n.find('.'))); it != project.end()) return it->second;
    const uint64_t start = f.start;
    if (auto it = code.upper_bound(start); it != code.begin() && start < std::prev(it)->second.first)
      return std::prev(it)->second.second;
    return "";
  };
  for (const auto& f : truth.functions) {
    if (f.origin == origin::source) continue;
    if (const std::string why = why_project(f); !why.empty())
      problems.push_back("origins: " + f.name + " is \"" + f.origin + "\", not \"" + origin::source + "\": " + why);
  }
}

// --- types and lines, against llvm-dwarfdump ------------------------------

// Types compared without the spaces C lets one write or leave out.
std::string plain(std::string t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == ' ') {
      char prev = out.empty() ? ' ' : out.back(), next = i + 1 < t.size() ? t[i + 1] : ' ';
      if (std::string("*()[], ").find(prev) != std::string::npos || std::string("*()[], ").find(next) != std::string::npos)
        continue;
    }
    out += t[i];
  }
  return out;
}

std::string type_name(const Die& d) {
  std::string t = d.quoted("DW_AT_type");
  return t.empty() ? "void" : t;
}

void check_types(const TruthTypes& types, const DieTree& tree, const std::string& source, std::vector<std::string>& problems) {
  const Die* unit = nullptr;
  for (const Die* u : tree.units)
    if (u->quoted("DW_AT_name").ends_with(source)) unit = u;
  if (!unit) {
    problems.push_back("types: llvm-dwarfdump shows no unit of " + source);
    return;
  }
  const std::string file = fs::path(source).filename().string();
  auto find = [&](const std::string& tag, const std::string& name) -> const Die* {
    for (const Die* d : unit->children)
      if (d->tag == tag && d->quoted("DW_AT_name") == name && d->quoted("DW_AT_decl_file").ends_with(file)) return d;
    return nullptr;
  };
  auto same = [&](const std::string& what, const std::string& ours, const std::string& theirs) {
    if (plain(ours) != plain(theirs))
      problems.push_back("types: " + what + " is " + ours + " in the file, " + theirs + " by llvm-dwarfdump");
  };
  size_t listed = 0;
  for (const auto& f : types.functions) {
    const std::string& name = f.name;
    const Die* d = find("DW_TAG_subprogram", name);
    if (!d) {
      problems.push_back("types: llvm-dwarfdump shows no function " + name);
      continue;
    }
    ++listed;
    same(name + "'s result", f.result, type_name(*d));
    std::vector<const Die*> params;
    for (const Die* c : d->children)
      if (c->tag == "DW_TAG_formal_parameter") params.push_back(c);
    if (params.size() != f.parameters.size()) {
      problems.push_back("types: " + name + " has " + std::to_string(f.parameters.size()) +
                         " parameters in the file, " + std::to_string(params.size()) + " by llvm-dwarfdump");
      continue;
    }
    for (size_t i = 0; i < params.size(); ++i) {
      const auto& p = f.parameters[i];
      if (p.name != params[i]->quoted("DW_AT_name"))
        problems.push_back("types: " + name + "'s parameter " + std::to_string(i + 1) + " is named " +
                           p.name + " in the file, " + params[i]->quoted("DW_AT_name") +
                           " by llvm-dwarfdump");
      same(name + "'s parameter " + p.name, p.type, type_name(*params[i]));
    }
  }
  // Every function the source defines is there.
  for (const Die* d : unit->children)
    if (d->tag == "DW_TAG_subprogram" && d->attributes.count("DW_AT_low_pc") && d->quoted("DW_AT_decl_file").ends_with(file)) {
      const std::string name = d->quoted("DW_AT_name");
      bool found = std::any_of(types.functions.begin(), types.functions.end(),
                               [&](const TruthTypes::Function& f) { return f.name == name; });
      if (!found) problems.push_back("types: the function " + name + " is not listed");
    }
  for (const auto& g : types.globals) {
    const Die* d = find("DW_TAG_variable", g.name);
    if (!d) problems.push_back("types: llvm-dwarfdump shows no global " + g.name);
    else same("the global " + g.name, g.type, type_name(*d));
  }
  for (const auto& r : types.records) {
    const std::string& full = r.name;
    std::string name = full.substr(full.find(' ') + 1);
    const Die* d = find(full.starts_with("union ") ? "DW_TAG_union_type" : "DW_TAG_structure_type", name);
    if (!d) {
      problems.push_back("types: llvm-dwarfdump shows no " + full);
      continue;
    }
    if (d->number("DW_AT_byte_size") != r.size)
      problems.push_back("types: " + full + " is " + std::to_string(r.size) +
                         " bytes in the file, " + std::to_string(d->number("DW_AT_byte_size")) + " by llvm-dwarfdump");
    std::vector<const Die*> members;
    for (const Die* c : d->children)
      if (c->tag == "DW_TAG_member") members.push_back(c);
    if (members.size() != r.fields.size()) {
      problems.push_back("types: " + full + " has " + std::to_string(r.fields.size()) + " fields in the file, " +
                         std::to_string(members.size()) + " by llvm-dwarfdump");
      continue;
    }
    for (size_t i = 0; i < members.size(); ++i) {
      const auto& f = r.fields[i];
      const std::string what = full + "." + f.name;
      if (f.name != members[i]->quoted("DW_AT_name"))
        problems.push_back("types: " + full + "'s field " + std::to_string(i + 1) + " is " +
                           f.name + ", llvm-dwarfdump says " + members[i]->quoted("DW_AT_name"));
      same(what, f.type, type_name(*members[i]));
      if (members[i]->number("DW_AT_data_member_location") != f.offset)
        problems.push_back("types: " + what + " lies at offset " + std::to_string(f.offset) +
                           " in the file, " + std::to_string(members[i]->number("DW_AT_data_member_location")) +
                           " by llvm-dwarfdump");
      if (tree.type_size(tree.referenced(*members[i])) != f.size)
        problems.push_back("types: " + what + " is " + std::to_string(f.size) +
                           " bytes in the file, " + std::to_string(tree.type_size(tree.referenced(*members[i]))) +
                           " by llvm-dwarfdump");
    }
  }
  if (listed == 0) problems.push_back("types: no function of " + source + " is listed");
}

void check_lines(const Truth& truth, const TruthLines& lines, const std::string& dump, const std::string& source,
                 std::vector<std::string>& problems) {
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (const auto& name : lines.functions)
    for (const auto& f : truth.functions)
      if (f.name == name) ranges.push_back({f.start, f.start + f.size});
  auto theirs = dump_line_rows(dump, fs::path(source).filename().string(), ranges);
  const auto& ours = lines.rows;
  size_t n = std::max(theirs.size(), ours.size());
  for (size_t i = 0; i < n; ++i) {
    if (i >= ours.size()) {
      problems.push_back("lines: the row [" + hex(theirs[i].start) + ", " + hex(theirs[i].end) + ") line " +
                         std::to_string(theirs[i].line) + " of llvm-dwarfdump is not listed");
      break;
    }
    if (i >= theirs.size()) {
      problems.push_back("lines: the row at " + hex(ours[i].start) + " is not in llvm-dwarfdump's table");
      break;
    }
    const auto& o = ours[i];
    if (o.start != theirs[i].start || o.end != theirs[i].end || o.line != theirs[i].line) {
      problems.push_back("lines: row " + std::to_string(i) + " is [" + hex(o.start) + ", " + hex(o.end) +
                         ") line " + std::to_string(o.line) + " in the file, [" + hex(theirs[i].start) +
                         ", " + hex(theirs[i].end) + ") line " + std::to_string(theirs[i].line) + " by llvm-dwarfdump");
      break;
    }
  }
  if (!lines.functions.empty() && ours.empty()) problems.push_back("lines: no rows for the functions listed");
}

// What llvm-dwarfdump prints of the debug build: its DIEs and its line table.
std::string dwarf_info_text(const TruthCheckInput& in) {
  return file_tool_output({in.dwarfdump, "--debug-info", in.debug.string()}, in.debug);
}
std::string dwarf_line_text(const TruthCheckInput& in) {
  return file_tool_output({in.dwarfdump, "--debug-line", in.debug.string()}, in.debug);
}

// A stripped binary's own disassembly (nothing when it is its own
// unstripped build), as the view reads it: as its compilers emitted it,
// without the mapping symbols that could tell the disassembler Thumb from ARM.
bool stripped_build(const TruthCheckInput& in) { return !fs::equivalent(in.binary, in.symbols); }

}  // namespace

void read_ahead_for_truth_check(const TruthCheckInput& in) {
  read_ahead_for_truth_check(in, BinaryView(in.binary, in.objdump, *in.isa));
}

void read_ahead_for_truth_check(const TruthCheckInput& in, const BinaryView& binary) {
  // The unstripped build's disassembly is the truth writer's own read; the
  // stripped binary's is read as text only, the cache keeping it.
  if (stripped_build(in)) disassembly_text(in.objdump, in.binary, binary.code_options());
  if (binary.is_elf()) FrameTable(in.readelf, in.symbols);
  if (!in.debug.empty()) {
    dwarf_info_text(in);
    dwarf_line_text(in);
  }
}

std::vector<std::string> check_truth(const Truth& truth, const TruthCheckInput& in) {
  const BinaryView binary(in.binary, in.objdump, *in.isa);
  if (!stripped_build(in)) return check_truth(truth, in, binary, binary);
  return check_truth(truth, in, binary, BinaryView(in.symbols, in.objdump, *in.isa));
}

std::vector<std::string> check_truth(const Truth& truth, const TruthCheckInput& in, const BinaryView& binary,
                                     const BinaryView& symbols) {
  std::vector<std::string> problems;
  if (truth.binary != in.binary.filename().string())
    problems.push_back("binary: the file is of " + truth.binary + ", not " +
                       in.binary.filename().string());
  if (binary.is_elf()) {
    const ElfImage& image = binary.elf_image();
    if (truth.image_base != image.image_base || truth.pie != image.pie)
      problems.push_back("addresses: the image base or PIE flag differs from the program headers'");
  } else if (truth.image_base != binary.pe_image().image_base) {
    problems.push_back("addresses: the image base differs from the PE header's");
  }
  // The code of each binary as its own view reads it: the tables of offsets
  // in the code after their jumps (m68k) read as data, the code after them
  // read again from there.
  check_functions(truth, in, binary, symbols, problems);
  check_code(truth, in, binary.memory(), binary.code(), symbols.code(), problems);
  check_origins(truth, in, problems);
  if (truth.types) {
    if (in.debug.empty()) {
      problems.push_back("types: no debug build to check them against");
    } else {
      check_types(*truth.types, parse_dies(dwarf_info_text(in)),
                  in.source, problems);
    }
  }
  if (truth.lines && !in.debug.empty())
    check_lines(truth, *truth.lines, dwarf_line_text(in), in.source,
                problems);
  return problems;
}

}  // namespace suite
