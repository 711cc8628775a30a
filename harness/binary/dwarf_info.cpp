#include "dwarf_info.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace suite {
namespace {

// Adds the name of every subprogram under `die` (nested ones too) that is
// a definition rather than a declaration of a function defined elsewhere.
void collect_functions(Dwarf_Die* die, std::set<std::string>& out) {
  Dwarf_Die child;
  if (dwarf_child(die, &child) != 0) return;
  do {
    if (dwarf_tag(&child) == DW_TAG_subprogram && !dwarf_hasattr(&child, DW_AT_declaration)) {
      if (const char* name = dwarf_diename(&child)) out.insert(name);
    }
    collect_functions(&child, out);
  } while (dwarf_siblingof(&child, &child) == 0);
}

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

const DwarfUnit* DwarfFacts::unit_for(const std::string& source) const {
  for (const auto& u : units)
    if (u.name.size() >= source.size() && u.name.compare(u.name.size() - source.size(), source.size(), source) == 0)
      return &u;
  return nullptr;
}

DwarfFacts read_dwarf(const std::filesystem::path& path) {
  if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf is out of date");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  DwarfFacts facts;
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  if (!elf || elf_kind(elf) != ELF_K_ELF) {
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
  while (dwarf_get_units(dwarf, cu, &cu, &version, &unit_type, &cu_die, &sub_die) == 0) {
    if (unit_type != DW_UT_compile && unit_type != DW_UT_partial) continue;
    DwarfUnit unit;
    const char* name = dwarf_diename(&cu_die);
    unit.name = name ? name : "";
    unit.version = version;
    collect_functions(&cu_die, unit.functions);
    facts.units.push_back(std::move(unit));
  }
  dwarf_end(dwarf);
  elf_end(elf);
  ::close(fd);
  return facts;
}

}  // namespace suite
