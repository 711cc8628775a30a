// Gathers a staged binary's ground truth (binary/truth_file.h holds it and
// writes it) from the binaries themselves. Functions come from the symbol
// table of the unstripped build of the same code; jump tables and calls
// from its disassembly as the shape checks read it; types and lines from
// the debug build's DWARF.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "binary_view.h"
#include "isa_table.h"
#include "truth_file.h"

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
Truth make_truth(const TruthInput& in);
// The same, reading the unstripped build through `symbols`, its view.
Truth make_truth(const TruthInput& in, const BinaryView& symbols);

}  // namespace suite
