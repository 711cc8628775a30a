// llvm-dwarfdump's text of a binary's DWARF, parsed: the entries of its
// --debug-info (a tree of DIEs, each with its tag and attributes as printed)
// and the rows of its --debug-line. A reader of the same DWARF independent
// of libdw (dwarf_info.h), which the ground-truth check holds the truth
// files' types and lines to.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace suite {

// One entry of --debug-info: its tag, attributes (the text in the
// parentheses after each) and children.
struct Die {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::vector<Die*> children;
  uint64_t offset = 0;

  // The quoted text of an attribute: ("int") -> int, (0x0000004b "int") ->
  // int; "" where it has none.
  std::string quoted(const std::string& attribute) const;
  // An attribute's number (0 where it has none).
  uint64_t number(const std::string& attribute) const;
};

struct DieTree {
  std::vector<std::unique_ptr<Die>> all;
  std::map<uint64_t, Die*> by_offset;
  std::vector<Die*> units;  // the compilation units, in order

  // The DIE a DIE's DW_AT_type names, or nullptr.
  const Die* referenced(const Die& d) const;
  // The size of a type as the DIEs give it (an array's from its bounds).
  uint64_t type_size(const Die* type) const;
};

DieTree parse_dies(const std::string& debug_info_text);

// One row of the line table: [start, end) is of `line`.
struct DumpLineRow {
  uint64_t start, end;
  int line;
};

// The rows of --debug-line text for the file named `file` (a name the
// table's file ends with), each running to the next row of its sequence,
// neighbours of one line merged, those starting inside one of `ranges`
// alone, sorted by address.
std::vector<DumpLineRow> dump_line_rows(const std::string& debug_line_text, const std::string& file,
                                        const std::vector<std::pair<uint64_t, uint64_t>>& ranges);

}  // namespace suite
