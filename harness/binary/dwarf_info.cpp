/*
 * Reads an ELF file's DWARF through libdw, at three levels of detail: units with the names of
 * their functions, the address ranges of every function with code, and the full declarations and
 * line rows of one source file. read_dwarf opens the file itself, while the other two readers go
 * through for_each_unit. Under them, collectors walk sibling lists of DIEs and copy what they find
 * into strings and numbers, so the results outlive the libdw handle. For one source,
 * collect_source must run before collect_lines, which keeps only rows inside the functions already
 * found.
 */
#include "dwarf_info.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

namespace suite {
namespace {

// Adds the name of every subprogram under `die` (nested ones too) that is
// a definition rather than a declaration of a function defined elsewhere.
void collect_functions(Dwarf_Die* die, std::set<std::string>& out) {
  Dwarf_Die child;
  // dwarf_child gives 0 only when there is a child; both no children and an error end the walk
  // here.
  if (dwarf_child(die, &child) != 0) return;
  do {
    if (dwarf_tag(&child) == DW_TAG_subprogram && !dwarf_hasattr(&child, DW_AT_declaration)) {
      if (const char* name = dwarf_diename(&child)) out.insert(name);
    }
    // Goes into children of any tag, so functions inside namespaces or other scopes are reached
    // too.
    collect_functions(&child, out);
  } while (dwarf_siblingof(&child, &child) == 0);
}

// Lets read_dwarf tell a file without debug information, which yields no units, from one whose
// DWARF libdw rejects, which throws.
bool has_debug_info(Elf* elf) {
  size_t shstrndx = 0;
  if (elf_getshdrstrndx(elf, &shstrndx) != 0) return false;
  for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf, scn));) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) continue;
    const char* name = elf_strptr(elf, shstrndx, sh.sh_name);
    if (name && std::strcmp(name, ".debug_info") == 0) return true;
  }
  return false;
}

}  // namespace

// The first unit in file order whose name ends with `source`, as "test/source/grid.c" does for
// "grid.c". The pointer is into `units`, so it lasts only while that vector is left alone.
const DwarfUnit* DwarfFacts::unit_for(const std::string& source) const {
  for (const auto& u : units)
    if (u.name.ends_with(source))
      return &u;
  return nullptr;
}

DwarfFacts read_dwarf(const std::filesystem::path& path) {
  // libelf requires this call before any other use of it.
  if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf is out of date");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  DwarfFacts facts;
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  if (!elf || elf_kind(elf) != ELF_K_ELF) {
    // elf_begin may have succeeded on a file of another kind, such as an archive, and then the
    // handle still has to be freed.
    if (elf) elf_end(elf);
    ::close(fd);
    throw std::runtime_error(path.string() + " is not an ELF file");
  }
  if (!has_debug_info(elf)) {  // no DWARF at all: no units
    elf_end(elf);
    ::close(fd);
    return facts;
  }
  Dwarf* dwarf = dwarf_begin_elf(elf, DWARF_C_READ, nullptr);
  if (!dwarf) {
    std::string why = dwarf_errmsg(-1);
    elf_end(elf);
    ::close(fd);
    throw std::runtime_error(path.string() + ": cannot read its DWARF: " + why);
  }
  Dwarf_CU* cu = nullptr;
  Dwarf_Half version = 0;
  uint8_t unit_type = 0;
  Dwarf_Die cu_die, sub_die;
  // `cu` is both the place to go on from and the result; null starts at the first unit.
  while (dwarf_get_units(dwarf, cu, &cu, &version, &unit_type, &cu_die, &sub_die) == 0) {
    // Type units and skeleton units are passed over.
    if (unit_type != DW_UT_compile && unit_type != DW_UT_partial) continue;
    DwarfUnit unit;
    const char* name = dwarf_diename(&cu_die);
    unit.name = name ? name : "";
    unit.version = version;
    collect_functions(&cu_die, unit.functions);
    facts.units.push_back(std::move(unit));
  }
  // The Dwarf handle was built on `elf` and does not own it, so it goes first, then `elf`, then
  // the descriptor.
  dwarf_end(dwarf);
  elf_end(elf);
  ::close(fd);
  return facts;
}

}  // namespace suite

namespace suite {
namespace {

// Empty when the DIE has no type, which is how DWARF expresses void. The integrating lookup also
// finds a type recorded on the declaration or abstract instance that the DIE refers to.
std::optional<Dwarf_Die> type_of(Dwarf_Die* die) {
  Dwarf_Attribute a;
  Dwarf_Die t;
  if (!dwarf_attr_integrate(die, DW_AT_type, &a) || !dwarf_formref_die(&a, &t)) return std::nullopt;
  return t;
}

// A type as C writes it, built around `inner` (the declarator so far: "",
// "*", "*const"), so that pointers to arrays and to functions read right.
std::string spell(std::optional<Dwarf_Die> type, const std::string& inner) {
  auto join = [](const std::string& base, const std::string& decl) { return decl.empty() ? base : base + " " + decl; };
  // Reached for a function without a result and for the target of a void pointer, which gives
  // "void *".
  if (!type) return join("void", inner);
  Dwarf_Die t = *type;
  switch (dwarf_tag(&t)) {
    case DW_TAG_base_type:
    case DW_TAG_typedef:
      return join(dwarf_diename(&t) ? dwarf_diename(&t) : "?", inner);
    case DW_TAG_structure_type:
    case DW_TAG_union_type:
    case DW_TAG_enumeration_type: {
      const char* kind = dwarf_tag(&t) == DW_TAG_structure_type ? "struct" : dwarf_tag(&t) == DW_TAG_union_type ? "union" : "enum";
      const char* name = dwarf_diename(&t);
      return join(std::string(kind) + " " + (name ? name : "<anonymous>"), inner);
    }
    case DW_TAG_pointer_type:
      // The star goes in front of what is built so far and the target is spelled around it. For a
      // pointer to int[3], the array case receives "*" and yields "int (*)[3]".
      return spell(type_of(&t), "*" + inner);
    case DW_TAG_const_type:
    case DW_TAG_volatile_type: {
      const char* q = dwarf_tag(&t) == DW_TAG_const_type ? "const" : "volatile";
      auto target = type_of(&t);
      // A qualifier on a pointer follows its star ("char *const"); on
      // anything else it leads ("const char").
      if (target && dwarf_tag(&*target) == DW_TAG_pointer_type) return spell(target, inner.empty() ? q : std::string(q) + " " + inner);
      return std::string(q) + " " + spell(target, inner);
    }
    case DW_TAG_array_type: {
      std::string dims;
      Dwarf_Die child;
      if (dwarf_child(&t, &child) == 0) do {
          // In a do-while, continue jumps to the condition, so the walk still moves on to the next
          // sibling.
          if (dwarf_tag(&child) != DW_TAG_subrange_type) continue;
          Dwarf_Word n = 0;
          Dwarf_Attribute a;
          // The size may be given as a count or as the highest index: an upper bound of 2 prints
          // as [3]. With neither, as in a flexible array member, it prints as [].
          if (dwarf_attr(&child, DW_AT_count, &a) && dwarf_formudata(&a, &n) == 0) dims += "[" + std::to_string(n) + "]";
          else if (dwarf_attr(&child, DW_AT_upper_bound, &a) && dwarf_formudata(&a, &n) == 0) dims += "[" + std::to_string(n + 1) + "]";
          else dims += "[]";
        } while (dwarf_siblingof(&child, &child) == 0);
      // The parentheses keep a pointer to an array apart from an array of pointers, which arrives
      // here with an empty `inner` and comes out as "char *[4]".
      return spell(type_of(&t), inner.empty() ? dims : "(" + inner + ")" + dims);
    }
    case DW_TAG_subroutine_type: {
      std::string params;
      Dwarf_Die child;
      if (dwarf_child(&t, &child) == 0) do {
          // Parameters are spelled with no declarator, so their names do not appear in the type.
          if (dwarf_tag(&child) == DW_TAG_formal_parameter) params += (params.empty() ? "" : ", ") + spell(type_of(&child), "");
          else if (dwarf_tag(&child) == DW_TAG_unspecified_parameters) params += (params.empty() ? "..." : ", ...");
        } while (dwarf_siblingof(&child, &child) == 0);
      // A pointer to a function taking a char and returning int arrives with "*" and becomes "int
      // (*)(char)".
      return spell(type_of(&t), "(" + inner + ")(" + (params.empty() ? "void" : params) + ")");
    }
    default:
      // A tag not handled above is shown by number and not followed further.
      return join("<tag " + std::to_string(dwarf_tag(&t)) + ">", inner);
  }
}

// Compares only the last part of `source` with the recorded path, so the directory the build ran
// from does not matter. A DIE without a declaring file, such as a base type, is never of the
// source.
bool declared_in(Dwarf_Die* die, const std::string& source) {
  const char* file = dwarf_decl_file(die);
  if (!file) return false;
  std::string f = file;
  std::string base = std::filesystem::path(source).filename().string();
  return f.ends_with(base);
}

// dwarf_aggregate_size also works out arrays from their bounds. A size it cannot tell, as for an
// incomplete type, becomes 0.
uint64_t size_of(Dwarf_Die* die) {
  Dwarf_Word size = 0;
  return dwarf_aggregate_size(die, &size) == 0 ? size : 0;
}

DebugRecord record_of(Dwarf_Die* die) {
  DebugRecord r;
  // Spelled the same way as a typedef's target, for example "struct cell", because collect_source
  // matches the two as text.
  r.name = spell(*die, "");
  r.size = size_of(die);
  Dwarf_Die child;
  if (dwarf_child(die, &child) == 0) do {
      if (dwarf_tag(&child) != DW_TAG_member) continue;
      DebugField f;
      const char* name = dwarf_diename(&child);
      f.name = name ? name : "";
      f.type = spell(type_of(&child), "");
      Dwarf_Word offset = 0;
      Dwarf_Attribute a;
      // Union members usually carry no location, and their offset stays 0.
      if (dwarf_attr(&child, DW_AT_data_member_location, &a)) dwarf_formudata(&a, &offset);
      f.offset = offset;
      if (auto t = type_of(&child)) f.size = size_of(&*t);
      r.fields.push_back(std::move(f));
    } while (dwarf_siblingof(&child, &child) == 0);
  return r;
}

void collect_source(Dwarf_Die* cu, const std::string& source, SourceDebug& out) {
  // Keyed by spelled name. Typedefs wait in their own list until the walk is over, since one may
  // come before the record it names.
  std::map<std::string, DebugRecord> records;
  std::vector<std::pair<std::string, std::string>> typedefs;  // name, what it names
  Dwarf_Die die;
  if (dwarf_child(cu, &die) != 0) return;
  do {
    if (!declared_in(&die, source)) continue;
    const char* n = dwarf_diename(&die);
    std::string name = n ? n : "";
    switch (dwarf_tag(&die)) {
      case DW_TAG_subprogram: {
        Dwarf_Addr low = 0, high = 0;
        // Only functions with code of their own are kept: a declaration, or one that was inlined
        // everywhere, has no address range. dwarf_highpc gives the first address past the end, so
        // the range is [low, high).
        if (dwarf_hasattr(&die, DW_AT_declaration) || dwarf_lowpc(&die, &low) != 0 || dwarf_highpc(&die, &high) != 0)
          break;
        DebugFunction f;
        f.name = name;
        f.result = spell(type_of(&die), "");
        f.low = low;
        f.high = high;
        Dwarf_Die child;
        if (dwarf_child(&die, &child) == 0) do {
            if (dwarf_tag(&child) == DW_TAG_formal_parameter) {
              const char* p = dwarf_diename(&child);
              f.parameters.push_back({p ? p : "", spell(type_of(&child), "")});
            } else if (dwarf_tag(&child) == DW_TAG_unspecified_parameters) {
              f.variadic = true;
            }
          } while (dwarf_siblingof(&child, &child) == 0);
        out.functions.push_back(std::move(f));
        break;
      }
      case DW_TAG_variable:
        // Leaves out a variable that is only declared, such as an extern defined elsewhere; a
        // location shows that it has storage.
        if (!dwarf_hasattr(&die, DW_AT_declaration) || dwarf_hasattr(&die, DW_AT_location))
          out.globals.push_back({name, spell(type_of(&die), "")});
        break;
      case DW_TAG_structure_type:
      case DW_TAG_union_type:
        if (!dwarf_hasattr(&die, DW_AT_declaration)) {
          DebugRecord r = record_of(&die);
          records[r.name] = std::move(r);
        }
        break;
      case DW_TAG_typedef:
        typedefs.push_back({name, spell(type_of(&die), "")});
        break;
      default:
        break;
    }
  } while (dwarf_siblingof(&die, &die) == 0);
  // A typedef spelled "struct cell" finds its record; one for "struct cell *" matches no key and
  // is dropped.
  for (const auto& [name, of] : typedefs)
    if (auto it = records.find(of); it != records.end()) it->second.typedefs.push_back(name);
  // The map iterates in key order, so the records come out sorted by name and need no sort below.
  for (auto& [name, r] : records) out.records.push_back(std::move(r));
  auto by_name = [](const auto& a, const auto& b) { return a.name < b.name; };
  std::sort(out.functions.begin(), out.functions.end(), by_name);
  std::sort(out.globals.begin(), out.globals.end(), by_name);
}

// The line table's rows of the source's own functions, each row's code
// running to the next row's address; neighbouring rows of one line merge.
void collect_lines(Dwarf_Die* cu, const std::string& source, SourceDebug& out) {
  Dwarf_Lines* lines = nullptr;
  size_t count = 0;
  if (dwarf_getsrclines(cu, &lines, &count) != 0) return;
  // `high` is exclusive, so an address where one function ends and another begins belongs to the
  // second.
  auto inside = [&](uint64_t a) {
    return std::any_of(out.functions.begin(), out.functions.end(), [&](const auto& f) { return a >= f.low && a < f.high; });
  };
  const std::string base = std::filesystem::path(source).filename().string();
  // The last row has no successor to end it. Writing i + 1 < count, not i < count - 1, also holds
  // for a count of 0, which is unsigned.
  for (size_t i = 0; i + 1 < count; ++i) {
    Dwarf_Line* row = dwarf_onesrcline(lines, i);
    Dwarf_Line* next = dwarf_onesrcline(lines, i + 1);
    bool end = false;
    dwarf_lineendsequence(row, &end);
    // The row after an end marker starts another sequence, so the gap between them is no line's
    // code.
    if (end) continue;
    Dwarf_Addr a = 0, b = 0;
    int line = 0;
    dwarf_lineaddr(row, &a);
    dwarf_lineaddr(next, &b);
    dwarf_lineno(row, &line);
    const char* file = dwarf_linesrc(row, nullptr, nullptr);
    std::string f = file ? file : "";
    // Also drops rows that cover no bytes, where the next row has the same address.
    if (b <= a || !inside(a) || !f.ends_with(base))
      continue;
    // Merges only when both the address and the line carry on, so a line returned to later keeps
    // separate rows.
    if (!out.lines.empty() && out.lines.back().end == a && out.lines.back().line == line) {
      out.lines.back().end = b;
      continue;
    }
    out.lines.push_back({a, b, line});
  }
  std::sort(out.lines.begin(), out.lines.end(), [](const auto& x, const auto& y) { return x.start < y.start; });
}

}  // namespace

namespace {

// Follows the DIE's reference to its declaration or abstract instance, where an out-of-line copy's
// name is usually kept. Gives "" when there is none.
std::string integrated_string(Dwarf_Die* die, int attribute) {
  Dwarf_Attribute a;
  const char* text = dwarf_attr_integrate(die, attribute, &a) ? dwarf_formstring(&a) : nullptr;
  return text ? text : "";
}

void collect_code_functions(Dwarf_Die* parent, std::vector<DebugCodeFunction>& out) {
  Dwarf_Die die;
  if (dwarf_child(parent, &die) != 0) return;
  do {
    // A low address or a range list on the DIE itself marks code that was emitted, which rules out
    // declarations and abstract inline instances.
    if (dwarf_tag(&die) == DW_TAG_subprogram && (dwarf_hasattr(&die, DW_AT_low_pc) || dwarf_hasattr(&die, DW_AT_ranges))) {
      // Prefers the name the symbol table uses: the standard attribute, then its older vendor
      // form, then the plain name, which is what C functions have.
      std::string symbol = integrated_string(&die, DW_AT_linkage_name);
      if (symbol.empty()) symbol = integrated_string(&die, DW_AT_MIPS_linkage_name);
      if (symbol.empty()) symbol = integrated_string(&die, DW_AT_name);
      const char* file = dwarf_decl_file(&die);
      DebugCodeFunction f{symbol, file ? file : "", {}};
      Dwarf_Addr base = 0, low = 0, high = 0;
      // Each call yields one [low, high) and returns where to go on; 0 means the end and a
      // negative value an error. A function in one piece gives a single range, one split into hot
      // and cold parts gives several.
      for (ptrdiff_t at = 0; (at = dwarf_ranges(&die, at, &base, &low, &high)) > 0;) f.ranges.push_back({low, high});
      if (!symbol.empty()) out.push_back(std::move(f));
    }
    // Runs for every DIE, kept or not, so functions nested in other scopes are found as well.
    collect_code_functions(&die, out);
  } while (dwarf_siblingof(&die, &die) == 0);
}

}  // namespace

namespace {

// Calls `each(unit_type, unit_die)` for every unit of the file's DWARF until
// it returns false; nothing for a file without DWARF.
template <typename Each>
void for_each_unit(const std::filesystem::path& path, Each each) {
  if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf is out of date");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  // This handle opens its own Elf, which dwarf_end frees, so only the descriptor is left to close.
  Dwarf* dwarf = dwarf_begin(fd, DWARF_C_READ);
  if (!dwarf) {
    ::close(fd);
    return;  // no DWARF at all
  }
  Dwarf_CU* cu = nullptr;
  Dwarf_Half version = 0;
  uint8_t unit_type = 0;
  // `cu_die` is reused for each unit and means nothing after dwarf_end, so a callback must copy
  // what it wants to keep.
  Dwarf_Die cu_die, sub_die;
  while (dwarf_get_units(dwarf, cu, &cu, &version, &unit_type, &cu_die, &sub_die) == 0)
    if (!each(unit_type, &cu_die)) break;
  dwarf_end(dwarf);
  ::close(fd);
}

}  // namespace

std::vector<DebugCodeFunction> read_code_functions(const std::filesystem::path& path) {
  std::vector<DebugCodeFunction> out;
  for_each_unit(path, [&](uint8_t unit_type, Dwarf_Die* unit) {
    if (unit_type == DW_UT_compile || unit_type == DW_UT_partial) collect_code_functions(unit, out);
    // Keeps going, because the functions of all units are wanted.
    return true;
  });
  return out;
}

// `found` tells a source with nothing to report from one that no unit matches; a file without
// DWARF leaves it at its initial value.
SourceDebug read_source_debug(const std::filesystem::path& path, const std::string& source) {
  SourceDebug out;
  for_each_unit(path, [&](uint8_t unit_type, Dwarf_Die* unit) {
    if (unit_type != DW_UT_compile) return true;
    const char* name = dwarf_diename(unit);
    std::string n = name ? name : "";
    if (!n.ends_with(source)) return true;
    out.found = true;
    // This order is needed: collect_lines tests each row against out.functions and would keep none
    // while that is empty.
    collect_source(unit, source, out);
    collect_lines(unit, source, out);
    // Stops at the first matching unit, so a second one with the same ending adds nothing.
    return false;
  });
  return out;
}

}  // namespace suite
