// What a binary's DWARF debug information says, read with libdw (which
// handles every target's class and byte order): the version of each
// compilation unit and the functions it defines, so that the manifest can
// record the version and a check can find the sample's own functions.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace suite {

struct DwarfUnit {
  std::string name;  // DW_AT_name: the source file as the compiler saw it
  int version = 0;   // 2 to 5
  std::set<std::string> functions;  // subprograms it defines (not mere declarations)
};

struct DwarfFacts {
  std::vector<DwarfUnit> units;  // empty: no DWARF at all

  // The unit compiled from `source` (its name ends with that path), or null.
  const DwarfUnit* unit_for(const std::string& source) const;
};

// Throws std::runtime_error naming the file when it cannot be read as ELF.
DwarfFacts read_dwarf(const std::filesystem::path& path);

}  // namespace suite
