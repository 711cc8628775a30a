// The facts of a PE program or a COFF object file (binary_facts.h), read
// from the target's own objdump (`objdump -p -h -t`): its machine, word
// size, subsystem, whether it may be loaded at any base, the names it
// imports from each DLL, its sections and its COFF symbol table. Symbol
// values in that table are relative to their section; the address is the
// section's plus the value.
#pragma once

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "binary_facts.h"

namespace suite {

// Runs `objdump -p -h -t` on the file and parses what it prints; throws
// std::runtime_error naming the file when objdump cannot read it as PE/COFF.
BinaryFacts read_pe(const std::filesystem::path& path, const std::string& objdump);

// The parsing alone, on the text of `objdump -p -h -t`.
BinaryFacts parse_pe_listing(const std::string& listing);

}  // namespace suite

namespace suite {

// A PE program's loaded sections with their bytes (read from the file at
// the offsets `objdump -h` gives) and its exception table (.pdata: each
// function's [begin, end) as `objdump -p` interprets it), for the ground
// truth of its functions and jump tables.
struct PeSection {
  std::string name;
  uint64_t address = 0;
  std::string bytes;
  bool code = false;
};
struct PeFunctionRange {
  uint64_t begin = 0, end = 0;
};
struct PeImage {
  uint64_t image_base = 0;
  bool dynamic_base = false;
  std::vector<PeSection> sections;            // with contents, loaded
  std::vector<PeFunctionRange> function_table;  // .pdata, in its order
};

// Throws std::runtime_error naming the file when objdump cannot read it.
PeImage read_pe_image(const std::filesystem::path& path, const std::string& objdump);

}  // namespace suite
