// The ground truth beside a staged binary (<deliverable>[.exe].truth.json):
// what its code holds, for scoring a disassembler or decompiler against it.
// The README's "Ground truth" section gives the format; in short:
//   {"format": 1, "binary", "addresses": {convention, image_base, pie},
//    "functions": [{name, start, size, section, origin[, aliases]}],
//    "jump_tables": [{function, jump, table, entry_size, form, count, targets[, base, scale]}],
//    "calls": [{function, address, callee[, target][, tail]}],
//    "types": {...}, "lines": {...}, "missing": {fact: why}}
// Functions come from the symbol table of the unstripped build of the same
// code; jump tables and calls from its disassembly as the shape checks read
// it; types and lines from the debug build's DWARF.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "isa_table.h"

namespace suite {

struct TruthInput {
  std::filesystem::path binary;    // the staged file
  std::filesystem::path symbols;   // the unstripped build of the same code (the binary itself unless stripped)
  std::filesystem::path debug;     // the debug build of the same deliverable ("": none)
  std::string debug_name;          // how the file names it ("debug/argcase2")
  std::string source;              // the sample's source, as the declaration names it
  std::vector<std::filesystem::path> objects;    // the deliverable's own objects
  std::vector<std::filesystem::path> libraries;  // the project's own libraries it links (archives or objects)
  std::string driver;              // the compiler driver that linked it
  std::string objdump;             // the target's
  const Isa* isa = nullptr;
};

// Reads everything and returns the file's content; throws when a binary
// cannot be read.
nlohmann::json make_truth(const TruthInput& in);

// <binary>.truth.json (argcase2 -> argcase2.truth.json, argcase2.exe -> argcase2.exe.truth.json
// stays argcase2.truth.json: the program suffix is left out).
std::filesystem::path truth_path(const std::filesystem::path& binary);

// Writes the file only when its content changes.
void write_truth(const std::filesystem::path& binary, const nlohmann::json& truth);

}  // namespace suite
