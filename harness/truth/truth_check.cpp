#include "truth_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "binary_reader.h"
#include "disassembly.h"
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

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// --- functions ------------------------------------------------------------

void check_functions(const Truth& truth, const TruthCheckInput& in, const Disassembly& code, const ProgramMemory& memory, bool elf,
                     std::vector<std::string>& problems) {
  const uint64_t mask = in.isa->code_address_mask;
  // A local name may stand for several functions (static functions of
  // several files of a static C library): a symbol must match one of them.
  std::multimap<std::string, const TruthFunction*> by_name;
  for (const auto& f : truth.functions) {
    by_name.emplace(f.name, &f);
    for (const auto& a : f.aliases) by_name.emplace(a, &f);
  }
  BinaryFacts facts = read_binary(in.symbols, in.objdump);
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
  if (!elf) return;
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

// `own`: the binary's own disassembly, with or without symbols (which
// addresses are instructions, and what each is); `named`: its unstripped
// build's.
void check_code(const Truth& truth, const TruthCheckInput& in, const ProgramMemory& memory, const Disassembly& own,
                const Disassembly& named, std::vector<std::string>& problems) {
  const Isa& isa = *in.isa;
  std::map<uint64_t, const Instruction*> at;
  for (const auto& [name, fn] : own.functions)
    for (const auto& i : fn.instructions) at[i.address] = &i;
  std::map<std::string, std::pair<uint64_t, uint64_t>> range;
  for (const auto& f : truth.functions) range[f.name] = {f.start, f.start + f.size};
  auto boundary = [&](uint64_t a) { return at.count(a) && !at.at(a)->mnemonic.starts_with('.'); };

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

  std::set<uint64_t> listed, tail_calls;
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

// One entry of llvm-dwarfdump's --debug-info text: its tag, attributes (the
// text in the parentheses) and children.
struct Die {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::vector<Die*> children;
  uint64_t offset = 0;
};

struct DieTree {
  std::vector<std::unique_ptr<Die>> all;
  std::map<uint64_t, Die*> by_offset;
  std::vector<Die*> units;
};

DieTree parse_dies(const std::string& text) {
  static const std::regex die_line(R"(^0x([0-9a-f]+):(\s+)(DW_TAG_\w+|NULL)\s*$)");
  static const std::regex attr_line(R"(^\s+(DW_AT_\w+)\s+\((.*)\)\s*$)");
  DieTree tree;
  std::vector<std::pair<size_t, Die*>> stack;  // indent, die
  Die* current = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, die_line)) {
      size_t indent = m[2].length();
      while (!stack.empty() && stack.back().first >= indent) stack.pop_back();
      if (m[3] == "NULL") {
        current = nullptr;
        continue;
      }
      tree.all.push_back(std::make_unique<Die>());
      current = tree.all.back().get();
      current->tag = m[3];
      current->offset = std::stoull(m[1].str(), nullptr, 16);
      tree.by_offset[current->offset] = current;
      if (stack.empty()) tree.units.push_back(current);
      else stack.back().second->children.push_back(current);
      stack.push_back({indent, current});
    } else if (current && std::regex_match(line, m, attr_line)) {
      current->attributes[m[1]] = m[2];
    }
  }
  return tree;
}

// The quoted text of an attribute: ("int") -> int, (0x0000004b "int") -> int.
std::string quoted(const Die& d, const std::string& attribute) {
  auto it = d.attributes.find(attribute);
  if (it == d.attributes.end()) return "";
  auto a = it->second.find('"'), b = it->second.rfind('"');
  return a == std::string::npos || b <= a ? "" : it->second.substr(a + 1, b - a - 1);
}

uint64_t number(const Die& d, const std::string& attribute) {
  auto it = d.attributes.find(attribute);
  return it == d.attributes.end() ? 0 : std::stoull(it->second, nullptr, 0);
}

Die* referenced(const DieTree& tree, const Die& d) {
  auto it = d.attributes.find("DW_AT_type");
  if (it == d.attributes.end()) return nullptr;
  auto found = tree.by_offset.find(std::stoull(it->second, nullptr, 16));
  return found == tree.by_offset.end() ? nullptr : found->second;
}

// The size of a type as the DIEs give it.
uint64_t type_size(const DieTree& tree, const Die* d) {
  for (int depth = 0; d && depth < 16; ++depth) {
    if (d->tag == "DW_TAG_array_type") {
      uint64_t n = 1;
      for (const Die* c : d->children)
        if (c->tag == "DW_TAG_subrange_type")
          n *= c->attributes.count("DW_AT_count") ? number(*c, "DW_AT_count") : number(*c, "DW_AT_upper_bound") + 1;
      return n * type_size(tree, referenced(tree, *d));
    }
    if (d->attributes.count("DW_AT_byte_size")) return number(*d, "DW_AT_byte_size");
    d = referenced(tree, *d);
  }
  return 0;
}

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
  std::string t = quoted(d, "DW_AT_type");
  return t.empty() ? "void" : t;
}

void check_types(const TruthTypes& types, const DieTree& tree, const std::string& source, std::vector<std::string>& problems) {
  const Die* unit = nullptr;
  for (const Die* u : tree.units)
    if (ends_with(quoted(*u, "DW_AT_name"), source)) unit = u;
  if (!unit) {
    problems.push_back("types: llvm-dwarfdump shows no unit of " + source);
    return;
  }
  const std::string file = fs::path(source).filename().string();
  auto find = [&](const std::string& tag, const std::string& name) -> const Die* {
    for (const Die* d : unit->children)
      if (d->tag == tag && quoted(*d, "DW_AT_name") == name && ends_with(quoted(*d, "DW_AT_decl_file"), file)) return d;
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
      if (p.name != quoted(*params[i], "DW_AT_name"))
        problems.push_back("types: " + name + "'s parameter " + std::to_string(i + 1) + " is named " +
                           p.name + " in the file, " + quoted(*params[i], "DW_AT_name") +
                           " by llvm-dwarfdump");
      same(name + "'s parameter " + p.name, p.type, type_name(*params[i]));
    }
  }
  // Every function the source defines is there.
  for (const Die* d : unit->children)
    if (d->tag == "DW_TAG_subprogram" && d->attributes.count("DW_AT_low_pc") && ends_with(quoted(*d, "DW_AT_decl_file"), file)) {
      const std::string name = quoted(*d, "DW_AT_name");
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
    if (number(*d, "DW_AT_byte_size") != r.size)
      problems.push_back("types: " + full + " is " + std::to_string(r.size) +
                         " bytes in the file, " + std::to_string(number(*d, "DW_AT_byte_size")) + " by llvm-dwarfdump");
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
      if (f.name != quoted(*members[i], "DW_AT_name"))
        problems.push_back("types: " + full + "'s field " + std::to_string(i + 1) + " is " +
                           f.name + ", llvm-dwarfdump says " + quoted(*members[i], "DW_AT_name"));
      same(what, f.type, type_name(*members[i]));
      if (number(*members[i], "DW_AT_data_member_location") != f.offset)
        problems.push_back("types: " + what + " lies at offset " + std::to_string(f.offset) +
                           " in the file, " + std::to_string(number(*members[i], "DW_AT_data_member_location")) +
                           " by llvm-dwarfdump");
      if (type_size(tree, referenced(tree, *members[i])) != f.size)
        problems.push_back("types: " + what + " is " + std::to_string(f.size) +
                           " bytes in the file, " + std::to_string(type_size(tree, referenced(tree, *members[i]))) +
                           " by llvm-dwarfdump");
    }
  }
  if (listed == 0) problems.push_back("types: no function of " + source + " is listed");
}

struct LineRow {
  uint64_t start, end;
  int line;
};

// The rows of llvm-dwarfdump's --debug-line text for `file`, each running to
// the next row of its sequence, neighbours of one line merged, inside `in`.
std::vector<LineRow> dump_lines(const std::string& text, const std::string& file,
                                const std::vector<std::pair<uint64_t, uint64_t>>& in) {
  static const std::regex table_start(R"(^debug_line\[0x[0-9a-f]+\]\s*$)");
  static const std::regex file_entry(R"(^file_names\[\s*(\d+)\]:\s*$)");
  static const std::regex name_line(R"re(^\s+name: "(.*)"\s*$)re");
  static const std::regex row_line(R"(^0x([0-9a-f]+)\s+(\d+)\s+\d+\s+(\d+)\s.*$)");
  std::map<int, std::string> files;
  int pending_file = -1;
  struct Raw {
    uint64_t address;
    int line;
    bool ours, end;
  };
  std::vector<std::vector<Raw>> sequences(1);
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    std::smatch m;
    if (std::regex_match(line, m, table_start)) {
      files.clear();
      if (!sequences.back().empty()) sequences.emplace_back();
    } else if (std::regex_match(line, m, file_entry)) {
      pending_file = std::stoi(m[1].str());
    } else if (pending_file >= 0 && std::regex_match(line, m, name_line)) {
      files[pending_file] = m[1];
      pending_file = -1;
    } else if (std::regex_match(line, m, row_line)) {
      bool end = line.find("end_sequence") != std::string::npos;
      sequences.back().push_back({std::stoull(m[1].str(), nullptr, 16), std::stoi(m[2].str()),
                                  ends_with(files[std::stoi(m[3].str())], file), end});
      if (end) sequences.emplace_back();
    }
  }
  auto inside = [&](uint64_t a) {
    return std::any_of(in.begin(), in.end(), [&](const auto& r) { return a >= r.first && a < r.second; });
  };
  std::vector<LineRow> out;
  for (const auto& seq : sequences)
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
      const Raw& r = seq[i];
      uint64_t next = seq[i + 1].address;
      if (r.end || next <= r.address || !r.ours || !inside(r.address)) continue;
      if (!out.empty() && out.back().end == r.address && out.back().line == r.line) {
        out.back().end = next;
        continue;
      }
      out.push_back({r.address, next, r.line});
    }
  std::sort(out.begin(), out.end(), [](const LineRow& a, const LineRow& b) { return a.start < b.start; });
  return out;
}

void check_lines(const Truth& truth, const TruthLines& lines, const std::string& dump, const std::string& source,
                 std::vector<std::string>& problems) {
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (const auto& name : lines.functions)
    for (const auto& f : truth.functions)
      if (f.name == name) ranges.push_back({f.start, f.start + f.size});
  auto theirs = dump_lines(dump, fs::path(source).filename().string(), ranges);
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
// unstripped build): read as its compilers emitted it, without the mapping
// symbols that could tell the disassembler Thumb from ARM.
std::string own_disassembly_text(const TruthCheckInput& in) {
  if (fs::equivalent(in.binary, in.symbols)) return "";
  std::vector<std::string> options;
  if (!in.isa->symbolless_disassembly.empty() && read_binary(in.binary, in.objdump).format == "elf" &&
      (read_elf_image(in.binary).entry & 1))
    options = in.isa->symbolless_disassembly;
  return disassembly_text(in.objdump, in.binary, options);
}

}  // namespace

void read_ahead_for_truth_check(const TruthCheckInput& in) {
  // The unstripped build's disassembly is the truth writer's own read.
  const bool elf = read_binary(in.binary, in.objdump).format == "elf";
  own_disassembly_text(in);
  if (elf) FrameTable(in.readelf, in.symbols);
  if (!in.debug.empty()) {
    dwarf_info_text(in);
    dwarf_line_text(in);
  }
}

std::vector<std::string> check_truth(const Truth& truth, const TruthCheckInput& in) {
  std::vector<std::string> problems;
  if (truth.binary != in.binary.filename().string())
    problems.push_back("binary: the file is of " + truth.binary + ", not " +
                       in.binary.filename().string());
  const bool elf = read_binary(in.binary, in.objdump).format == "elf";
  ProgramMemory memory;
  if (elf) {
    ElfImage image = read_elf_image(in.binary);
    memory = {image.big_endian, image.bits, {}, {}};
    for (const auto& s : image.sections) memory.regions.push_back({s.address, s.bytes, s.executable});
    if (truth.image_base != image.image_base || truth.pie != image.pie)
      problems.push_back("addresses: the image base or PIE flag differs from the program headers'");
  } else {
    PeImage image = read_pe_image(in.binary, in.objdump);
    memory = {false, 64, {}, {}};
    for (const auto& s : image.sections) memory.regions.push_back({s.address, s.bytes, s.code});
    if (truth.image_base != image.image_base)
      problems.push_back("addresses: the image base differs from the PE header's");
  }
  Disassembly named = read_disassembly(in.objdump, in.symbols);
  Disassembly own = fs::equivalent(in.binary, in.symbols) ? Disassembly{} : parse_objdump(own_disassembly_text(in));
  // Tables of offsets in the code after their jumps (m68k), read as data in
  // each binary's own disassembly, the code after them read again from there.
  if (elf) {
    read_offset_tables(named, *in.isa, memory, [&](uint64_t from, uint64_t to) {
      return disassembly_text(in.objdump, in.symbols, {"--start-address=" + hex(from), "--stop-address=" + hex(to)});
    });
    read_offset_tables(own, *in.isa, memory, [&](uint64_t from, uint64_t to) {
      return disassembly_text(in.objdump, in.binary, {"--start-address=" + hex(from), "--stop-address=" + hex(to)});
    });
  }
  resolve_targets(named, *in.isa);
  resolve_targets(own, *in.isa);
  check_functions(truth, in, named, memory, elf, problems);
  check_code(truth, in, memory, fs::equivalent(in.binary, in.symbols) ? named : own, named, problems);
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
