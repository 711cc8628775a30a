// Checks a binary's symbol table against what its case table says the
// source defines: each named function and global exists, with the linkage,
// kind, size and section given.
#pragma once

#include <string>
#include <vector>

#include "case_table.h"
#include "elf_file.h"

namespace suite {

// One line per problem; empty when every expectation holds. `target` picks
// the section where an expectation gives one per target.
std::vector<std::string> check_symbols(const std::vector<SymbolExpectation>& expected, const ElfFacts& binary,
                                       const std::string& target = "");

}  // namespace suite
