/*
 * Turns llvm-dwarfdump's printed text back into data, line by line, with regular expressions; a
 * line that matches none of them is ignored. parse_dies rebuilds the tree from the indentation,
 * and the size and reference lookups then work on the attribute text it kept, converting it only
 * when asked. dump_line_rows is separate: it gathers the raw rows by sequence first, then filters
 * and merges them, because a row's end is known only from the row after it.
 */
#include "dwarf_dump.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace suite {

// `all` owns the entries; `by_offset`, `units` and `children` hold plain pointers into it, good as
// long as the tree lives.
DieTree parse_dies(const std::string& text) {
  static const std::regex die_line(R"(^0x([0-9a-f]+):(\s+)(DW_TAG_\w+|NULL)\s*$)");
  static const std::regex attr_line(R"(^\s+(DW_AT_\w+)\s+\((.*)\)\s*$)");
  DieTree tree;
  // The open ancestors of the next entry, with indents rising from bottom to top.
  std::vector<std::pair<size_t, Die*>> stack;  // indent, die
  Die* current = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, die_line)) {
      // The spaces between colon and tag give the depth. An entry at 3 pops those at 3 or more, so
      // its parent is the one left on top, say a unit at 1.
      size_t indent = m[2].length();
      while (!stack.empty() && stack.back().first >= indent) stack.pop_back();
      if (m[3] == "NULL") {
        // A NULL closes a list of children and owns no attributes, so none may attach to the entry
        // before it.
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

std::string Die::quoted(const std::string& attribute) const {
  auto it = attributes.find(attribute);
  if (it == attributes.end()) return "";
  // Takes the first and last quote, so quotes inside the text are kept; a lone quote gives "".
  auto a = it->second.find('"'), b = it->second.rfind('"');
  return a == std::string::npos || b <= a ? "" : it->second.substr(a + 1, b - a - 1);
}

uint64_t Die::number(const std::string& attribute) const {
  auto it = attributes.find(attribute);
  // Base 0 lets the prefix decide: "0x10" reads as 16 and "10" as ten.
  return it == attributes.end() ? 0 : std::stoull(it->second, nullptr, 0);
}

const Die* DieTree::referenced(const Die& d) const {
  auto it = d.attributes.find("DW_AT_type");
  if (it == d.attributes.end()) return nullptr;
  // The text starts with the offset, as in 0x0000002a "int"; stoull stops at the space.
  auto found = by_offset.find(std::stoull(it->second, nullptr, 16));
  return found == by_offset.end() ? nullptr : found->second;
}

// Follows DW_AT_type through entries without a size of their own, such as typedefs, until one has
// it. The limit of 16 steps ends a chain that loops.
uint64_t DieTree::type_size(const Die* d) const {
  for (int depth = 0; d && depth < 16; ++depth) {
    if (d->tag == "DW_TAG_array_type") {
      // Each subrange is one dimension: bounds 1 and 2 over a 4-byte int give 2 * 3 * 4 = 24.
      uint64_t n = 1;
      for (const Die* c : d->children)
        if (c->tag == "DW_TAG_subrange_type")
          n *= c->attributes.count("DW_AT_count") ? c->number("DW_AT_count") : c->number("DW_AT_upper_bound") + 1;
      return n * type_size(referenced(*d));
    }
    if (d->attributes.count("DW_AT_byte_size")) return d->number("DW_AT_byte_size");
    d = referenced(*d);
  }
  return 0;
}

std::vector<DumpLineRow> dump_line_rows(const std::string& text, const std::string& file,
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
      // File numbers are local to one table, so they must not carry over into the next.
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
                                  files[std::stoi(m[3].str())].ends_with(file), end});
      if (end) sequences.emplace_back();
    }
  }
  auto inside = [&](uint64_t a) {
    return std::any_of(in.begin(), in.end(), [&](const auto& r) { return a >= r.first && a < r.second; });
  };
  std::vector<DumpLineRow> out;
  // The last row of a sequence only supplies the end of the one before it.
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
  // Sequences come in the order printed, which need not be address order.
  std::sort(out.begin(), out.end(), [](const DumpLineRow& a, const DumpLineRow& b) { return a.start < b.start; });
  return out;
}

}  // namespace suite
