#include "truth_make.h"

#include <algorithm>
#include <map>
#include <set>

#include "binary_view.h"
#include "disassembly.h"
#include "dwarf_info.h"
#include "elf_file.h"
#include "elf_image.h"
#include "hex.h"
#include "instruction_facts.h"
#include "jump_tables.h"
#include "origin.h"
#include "pe_file.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// One function of the program: every name at one start address.
struct Func {
  std::vector<std::string> names;  // the first is the one the file gives as its name
  uint64_t start = 0, size = 0;
  std::string section, origin;
  std::string size_from;  // PE: where its size comes from
};

// Lower is preferred: 0 for external, 1 for weak, 2 for anything else.
int rank(const std::string& linkage) { return linkage == "external" ? 0 : linkage == "weak" ? 1 : 2; }

// The program's functions from a symbol table: aliases at one address are
// one function, named by its external name first (then weak, then local;
// then the shortest, then the first in order).
std::vector<Func> group_functions(const BinaryFacts& facts, uint64_t mask) {
  // The ordered map makes the result ascend by start address, which pe_truth relies on when it
  // takes the next element as the next function. With a mask that clears bit 0, symbols at 0x8001
  // and 0x8000 fall together as one function at 0x8000.
  std::map<uint64_t, std::vector<const BinarySymbol*>> at;
  for (const auto& s : facts.defined)
    if (s.kind == "function") at[s.address & mask].push_back(&s);
  std::vector<Func> out;
  for (auto& [address, symbols] : at) {
    std::sort(symbols.begin(), symbols.end(), [](const BinarySymbol* a, const BinarySymbol* b) {
      if (rank(a->linkage) != rank(b->linkage)) return rank(a->linkage) < rank(b->linkage);
      if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
      return a->name < b->name;
    });
    Func f;
    f.start = address;
    for (const auto* s : symbols) {
      f.names.push_back(s->name);
      // Aliases may disagree on the size or have none; the largest wins, and a missing size counts
      // as 0.
      f.size = std::max<uint64_t>(f.size, s->size.value_or(0));
    }
    f.section = symbols.front()->section;
    out.push_back(std::move(f));
  }
  return out;
}

// What the project's own code linked into the program defines: the
// deliverable's objects and the project's libraries.
std::set<std::string> own_names(const TruthInput& in) {
  std::vector<fs::path> files = in.objects;
  files.insert(files.end(), in.libraries.begin(), in.libraries.end());
  return defined_names(in.objdump, files);
}

// Needs at least one name, which group_functions ensures by creating an entry only for a symbol it
// then adds. It copies the Func as it stands, so origin and size must be set before the call.
TruthFunction listed(const Func& f) {
  return {f.names.front(), f.start, f.size, f.section, f.origin,
          std::vector<std::string>(f.names.begin() + 1, f.names.end()), f.size_from};
}

// The import stubs that the disassembly leaves unnamed, by address, each
// with the name of the import whose slot it loads (see HppaQuirks::import_stub_base).
std::map<uint64_t, std::string> import_stubs(const Disassembly& code, const Isa& isa, const ElfImage& image,
                                             const fs::path& binary) {
  std::map<uint64_t, std::string> out;
  if (!isa.hppa) return out;
  const HppaQuirks& stubs = *isa.hppa;
  auto base = image.symbols.find(stubs.import_stub_base);
  if (base == image.symbols.end()) return out;
  const std::map<uint64_t, std::string> slots = read_import_slots(binary);
  if (slots.empty()) return out;
  for (const auto& [name, fn] : code.functions)
    for (size_t k = 0; k + 1 < fn.instructions.size(); ++k) {
      const Instruction& first = fn.instructions[k];
      std::smatch high, low;
      const std::string a = first.text(), b = fn.instructions[k + 1].text();
      if (first.mnemonic != "addil" || !std::regex_match(a, high, stubs.import_stub_high) ||
          !std::regex_match(b, low, stubs.import_stub_low))
        continue;
      const uint64_t slot = (base->second + static_cast<uint64_t>(parse_number(high[1].str(), isa)) +
                             static_cast<uint64_t>(parse_number(low[1].str(), isa))) & 0xffffffffu;
      if (auto s = slots.find(slot); s != slots.end()) out[first.address] = s->second;
    }
  return out;
}

// Calls and jump tables of the project's own functions (origin "source"),
// read from the disassembly as the shape checks read it; a call of an
// unnamed import stub (`stubs`) is a call of its import.
void code_facts(const std::vector<Func>& functions, const Disassembly& code, const Isa& isa, const ProgramMemory& memory,
                Truth& truth, const std::map<uint64_t, std::string>& stubs = {}) {
  std::map<uint64_t, std::string> name_at;
  for (const auto& f : functions) name_at[f.start] = f.names.front();
  for (const auto& f : functions) {
    if (f.origin != origin::source) continue;
    // By its start first: a local name may be given to two functions, of
    // which the disassembly keeps one under the name.
    const Function* fn = code.function_at(f.start);
    for (const auto& n : f.names)
      if (!fn && (fn = code.find(n))) break;
    if (!fn) {
      truth.missing.jump_tables.push_back(f.names.front() + ": not in the disassembly");
      continue;
    }
    for (const auto& c : call_instructions(*fn, isa)) {
      TruthCall call{f.names.front(), c.address, "indirect", std::nullopt, false};
      const Instruction* insn = nullptr;
      for (const auto& i : fn->instructions)
        if (i.address == c.address) insn = &i;
      if (!c.callee.empty()) {
        uint64_t target = *insn->target & isa.code_address_mask;
        auto named = name_at.find(target);
        call.callee = named != name_at.end() ? named->second : c.callee;  // a PLT stub: the library function's name
        call.target = target;
      } else if (insn->target && stubs.count(*insn->target & isa.code_address_mask)) {
        call.target = *insn->target & isa.code_address_mask;
        call.callee = stubs.at(*call.target);
      }
      truth.calls.push_back(std::move(call));
    }
    JumpTableSearch found = find_jump_tables(*fn, f.start + f.size, isa, memory);
    for (const auto& p : found.problems) truth.missing.jump_tables.push_back(p);
    for (uint64_t a : found.tail_calls) truth.calls.push_back({f.names.front(), a, "indirect", std::nullopt, true});
    for (const auto& t : found.tables) {
      const bool based = t.form == JumpTableForm::code_relative || t.form == JumpTableForm::base_relative;
      truth.jump_tables.push_back({f.names.front(), t.jump, t.table, t.entry_size, std::string(form_name(t.form)),
                                   based ? std::optional<uint64_t>(t.base) : std::nullopt, t.base_name, t.scale,
                                   t.targets});
    }
  }
}

TruthTypes::Variable variable(const DebugVariable& v) { return {v.name, v.type}; }

// Keeps the order in which the debug reader gave functions, globals and records.
TruthTypes types_of(const SourceDebug& d, const std::string& from) {
  TruthTypes types;
  types.from = from;
  for (const auto& f : d.functions) {
    TruthTypes::Function function{f.name, f.result, {}, f.variadic};
    for (const auto& p : f.parameters) function.parameters.push_back(variable(p));
    types.functions.push_back(std::move(function));
  }
  for (const auto& g : d.globals) types.globals.push_back(variable(g));
  for (const auto& r : d.records) {
    TruthTypes::Record record{r.name, r.size, r.typedefs, {}};
    for (const auto& f : r.fields) record.fields.push_back({f.name, f.type, f.offset, f.size});
    types.records.push_back(std::move(record));
  }
  return types;
}

// Gives an empty string when no section holds the start or the range runs past the section's
// stored bytes. In a section at 0x1000 with 0x40 bytes, a start of 0x1010 allows a size of up to
// 0x30.
std::string bytes_of(const ElfImage& image, uint64_t start, uint64_t size) {
  const ImageSection* s = image.section_at(start);
  if (!s || start - s->address + size > s->bytes.size()) return {};
  return s->bytes.substr(start - s->address, size);
}

// The debug build's line table, for those of the sample's functions whose
// code here is the debug build's, byte for byte and at the same address.
TruthLines lines_of(const SourceDebug& d, const TruthInput& in, const std::vector<Func>& here, const ElfImage& image) {
  // Compares the files themselves, not the spelling of their paths; when they are one file, the
  // image already read serves for both sides.
  const bool self = fs::equivalent(in.debug, in.symbols);
  ElfImage debug_image = self ? ElfImage{} : read_elf_image(in.debug);
  const ElfImage& dbg = self ? image : debug_image;
  TruthLines lines;
  lines.from = in.debug_name;
  lines.file = in.source;
  lines.note =
      "rows of the debug build's line table, for the functions whose code here is the debug build's, byte for byte at "
      "the same address";
  std::vector<const DebugFunction*> carried;
  for (const auto& f : d.functions) {
    // Matches any alias, because the name in the debug information need not be the one chosen as
    // the function's first.
    auto it = std::find_if(here.begin(), here.end(), [&](const Func& g) {
      return std::find(g.names.begin(), g.names.end(), f.name) != g.names.end();
    });
    // Stays empty while the function qualifies. The tests run in order and the first failure gives
    // the reason; the first one also keeps the later ones from dereferencing the end iterator.
    std::string why;
    const uint64_t size = f.high - f.low;
    // Addresses are compared without bit 0, so a mode bit present on one side only doesn't count
    // as a move. The last test also refuses empty bytes, since two unreadable ranges would
    // otherwise compare equal.
    if (it == here.end()) why = "not in this binary";
    else if ((it->start & ~uint64_t{1}) != (f.low & ~uint64_t{1})) why = "at another address than in the debug build";
    else if (it->size != size) why = "of another size than in the debug build";
    else if (bytes_of(image, it->start, size) != bytes_of(dbg, f.low, size) || bytes_of(image, it->start, size).empty())
      why = "its code differs from the debug build's";
    if (why.empty()) {
      lines.functions.push_back(f.name);
      carried.push_back(&f);
    } else {
      lines.not_carried.push_back({f.name, why});
    }
  }
  // A row belongs to a function by its start alone, within low up to but not including high, so a
  // row starting exactly at high is left to whatever follows.
  for (const auto& l : d.lines)
    if (std::any_of(carried.begin(), carried.end(), [&](const DebugFunction* f) { return l.start >= f->low && l.start < f->high; }))
      lines.rows.push_back({l.start, l.end, l.line});
  return lines;
}

// Without a debug build, types and lines stay unset and the reason is recorded for both.
void debug_facts(const TruthInput& in, const std::vector<Func>& functions, const ElfImage& image, Truth& truth) {
  if (in.debug.empty() || !fs::exists(in.debug)) {
    truth.missing.types = truth.missing.lines = "this target has no debug build of the deliverable";
    return;
  }
  SourceDebug d = read_source_debug(in.debug, in.source);
  // A debug build that exists but doesn't describe the sample is an error, not a gap: recording it
  // as missing would hide a wrong source name or build.
  if (!d.found) throw std::runtime_error(in.debug.string() + " has no debug information for " + in.source);
  truth.types = types_of(d, in.debug_name);
  truth.lines = lines_of(d, in, functions, image);
}

Truth elf_truth(const TruthInput& in, const BinaryView& symbols, Truth truth) {
  const Isa& isa = *in.isa;
  const BinaryFacts& facts = symbols.facts();
  const ElfImage& image = symbols.elf_image();
  truth.image_base = image.image_base;
  truth.pie = image.pie;
  std::vector<Func> functions = group_functions(facts, isa.code_address_mask);
  OriginRule rule(own_names(in), in.driver, in.objdump);
  for (auto& f : functions) {
    f.origin = rule.origin(f.names);
    truth.functions.push_back(listed(f));
  }
  const Disassembly& code = symbols.code();
  code_facts(functions, code, isa, symbols.memory(), truth, import_stubs(code, isa, image, in.symbols));
  debug_facts(in, functions, image, truth);
  return truth;
}

// PE: the COFF symbol table names the functions but gives no sizes; the
// exception table (.pdata) gives the range of each function that has one.
Truth pe_truth(const TruthInput& in, const BinaryView& symbols, Truth truth) {
  const Isa& isa = *in.isa;
  const BinaryFacts& facts = symbols.facts();
  const PeImage& image = symbols.pe_image();
  truth.image_base = image.image_base;
  truth.pie = image.dynamic_base;
  std::vector<Func> functions = group_functions(facts, ~uint64_t{0});
  std::map<uint64_t, uint64_t> pdata;
  for (const auto& r : image.function_table) pdata[r.begin] = r.end;
  OriginRule rule(own_names(in), in.driver, in.objdump);
  for (size_t i = 0; i < functions.size(); ++i) {
    Func& f = functions[i];
    f.origin = rule.origin(f.names);
    if (auto it = pdata.find(f.start); it != pdata.end()) {
      f.size = it->second - f.start;
      f.size_from = "pdata";
    } else {
      uint64_t limit = f.start;  // the end of the code section that holds it
      for (const auto& s : image.sections)
        if (s.code && f.start >= s.address && f.start < s.address + s.bytes.size()) limit = s.address + s.bytes.size();
      uint64_t next = i + 1 < functions.size() && functions[i + 1].start < limit ? functions[i + 1].start : limit;
      f.size = next - f.start;
      f.size_from = "next symbol";
    }
    truth.functions.push_back(listed(f));
  }
  code_facts(functions, symbols.code(), isa, symbols.memory(), truth);
  truth.missing.types = truth.missing.lines =
      "the Windows build has no debug build, and its sample code carries no debug information (libdw reads only ELF)";
  truth.missing.function_sizes =
      "a COFF symbol table records no sizes: a function's size is its .pdata range where it has one (size_from "
      "\"pdata\"), else the distance to the next function symbol (size_from \"next symbol\")";
  return truth;
}

}  // namespace

Truth make_truth(const TruthInput& in) { return make_truth(in, BinaryView(in.symbols, in.objdump, *in.isa)); }

Truth make_truth(const TruthInput& in, const BinaryView& symbols) {
  Truth truth;
  truth.binary = in.binary.filename().string();
  truth.convention = "link-time virtual addresses";
  if (symbols.is_elf()) return elf_truth(in, symbols, std::move(truth));
  return pe_truth(in, symbols, std::move(truth));
}

}  // namespace suite
