// Checks a binary's symbol table against what its case table says the
// source defines: each named function and global exists, with the linkage,
// kind, size and section given; and the case table's rules for the binary as
// a whole (imports, position independence, distinct addresses).
#pragma once

#include <string>
#include <vector>

#include "case_table.h"
#include "elf_file.h"

namespace suite {

// One line per problem; empty when every expectation holds.
std::vector<std::string> check_symbols(const std::vector<SymbolExpectation>& expected, const ElfFacts& binary);

// Applies the rules that name `deliverable`, or name no deliverable at all.
std::vector<std::string> check_binary_rules(const std::vector<BinaryRule>& rules, const std::string& deliverable,
                                            const ElfFacts& binary);

}  // namespace suite
