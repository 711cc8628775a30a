// What the suite records and checks about an ELF file, read with libelf so
// that every target's class and byte order is handled the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace suite {

struct ElfSymbol {
  std::string name;
  std::string linkage;  // "external" (global), "weak" or "internal" (local)
  std::string kind;     // "function", "object" or "other"
  unsigned long size = 0;
  std::string section;  // name of the section it is defined in
  unsigned long address = 0;
};

struct ElfFacts {
  std::string machine;  // e.g. "SPARC32PLUS", "X86_64"
  int bits = 0;         // 32 or 64
  bool big_endian = false;
  bool pie = false;       // position-independent executable
  bool is_static = false; // no program interpreter and no dynamic section
  bool stripped = false;  // no symbol table
  std::vector<std::string> needed;  // shared libraries it depends on
  std::vector<ElfSymbol> defined;   // defined functions and objects, by name
  std::vector<std::string> imports; // names it takes from shared libraries, sorted
};

// Throws std::runtime_error naming the file when it is not a readable ELF.
ElfFacts read_elf(const std::filesystem::path& path);

// The ELF header alone: machine, bits and byte order (every other field
// left empty), for a file that need not be a complete or sane program.
// Throws like read_elf.
ElfFacts read_elf_header(const std::filesystem::path& path);

const ElfSymbol* find_symbol(const ElfFacts& facts, const std::string& name);

}  // namespace suite
