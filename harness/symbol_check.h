// Checks a binary's symbol table against what its case table says the
// source defines: each named function and global exists, with the linkage,
// kind, size and section given.
#pragma once

#include <string>
#include <vector>

#include "case_table.h"
#include "elf_file.h"

namespace suite {

// One line per problem; empty when every expectation holds.
std::vector<std::string> check_symbols(const std::vector<SymbolExpectation>& expected, const ElfFacts& binary);

// The binary must need exactly these shared libraries, no more, no fewer.
std::vector<std::string> check_needed(const std::vector<std::string>& expected, const ElfFacts& binary);

}  // namespace suite
