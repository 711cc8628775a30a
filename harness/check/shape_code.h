// What the shape checks read of one binary: objdump's disassembly of its
// code, with the functions and data objects of its symbol table and, for an
// ELF file, the addresses of code that its data holds (read with libelf,
// relocations included), so that a shape can look into a class's table or a
// message map as well as at instructions.
#pragma once

#include <filesystem>

#include "binary_facts.h"
#include "disassembly.h"

namespace suite {

// `code` is objdump's disassembly of `binary`, `facts` what read_binary
// gives for it; the symbol table's functions and data objects and the
// data's code addresses are added to it. A PE file's data is not read
// (Disassembly::pointer_bytes stays 0, and the shapes that need it say so).
// Throws when the file cannot be read.
Disassembly shape_code(const std::filesystem::path& binary, Disassembly code, const BinaryFacts& facts);

}  // namespace suite
