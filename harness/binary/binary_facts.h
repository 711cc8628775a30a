// What the suite records and checks about one program or object file,
// whatever its format: ELF (read with libelf, elf_file.h) or PE/COFF (read
// with the target's own objdump, pe_file.h); binary_reader.h picks the
// reader for a file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace suite {

struct BinarySymbol {
  std::string name;
  std::string linkage;  // "external" (global), "weak" or "internal" (local)
  std::string kind;     // "function", "object" or "other"
  // Bytes, where the format records it: ELF does for every symbol, a COFF
  // symbol table records no size for a data object and none for a function
  // unless the build keeps debugging aids, so PE gives none.
  std::optional<unsigned long> size;
  std::string section;  // name of the section it is defined in
  unsigned long address = 0;
};

struct BinaryFacts {
  std::string format;   // "elf", or "pe" (a COFF object file reads as "coff")
  std::string machine;  // e.g. "SPARC32PLUS", "X86_64", "AMD64"
  int bits = 0;         // 32 or 64
  bool big_endian = false;
  bool pie = false;       // position-independent (PE: may be loaded at any base, DYNAMIC_BASE)
  bool is_static = false; // no program interpreter and no dynamic section (ELF only)
  bool stripped = false;  // no symbol table
  std::string interpreter;  // the program interpreter it names (ELF: its dynamic loader), or ""
  std::vector<std::string> needed;  // shared libraries it depends on (PE: the DLLs it imports from)
  std::vector<BinarySymbol> defined;  // defined functions and objects, by name
  std::vector<std::string> imports;   // names it takes from shared libraries, sorted
  std::vector<std::string> exports;   // names it defines in its dynamic symbol table, sorted (ELF only)
  // PE only: the subsystem ("Windows CUI" for a console program), the names
  // imported from each DLL, and the section names in file order.
  std::string subsystem;
  std::map<std::string, std::vector<std::string>> imports_by_library;
  std::vector<std::string> sections;
};

const BinarySymbol* find_symbol(const BinaryFacts& facts, const std::string& name);

}  // namespace suite
