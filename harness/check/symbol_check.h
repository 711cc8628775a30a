// Checks a binary's symbol table against what its case table says the
// source defines: each named function and global exists, with the linkage,
// kind, size and section given; and the case table's rules for the binary as
// a whole (imports, position independence, distinct addresses).
#pragma once

#include <string>
#include <vector>

#include "case_table.h"
#include "binary_facts.h"

namespace suite {

// One line per problem; empty when every expectation holds. `target` picks
// the section where an expectation gives one per target. A size is compared
// where the binary's format records one (not in PE; see sizes_unchecked).
std::vector<std::string> check_symbols(const std::vector<SymbolExpectation>& expected, const BinaryFacts& binary,
                                       const std::string& target = "");

// The names whose expected size could not be compared because the binary's
// format records no symbol sizes, or empty.
std::vector<std::string> sizes_unchecked(const std::vector<SymbolExpectation>& expected, const BinaryFacts& binary);

// The same expectations read from the output of the target's own nm
// ("address letter name" lines): a second reading of the symbol table that
// does not rest on libelf. Upper-case letters are external, lower-case
// internal; T is a function, D, B, R, G and S an object.
std::vector<std::string> check_symbols_nm(const std::vector<SymbolExpectation>& expected, const std::string& nm_output);

// The binary must need exactly these shared libraries, no more, no fewer.
std::vector<std::string> check_needed(const std::vector<std::string>& expected, const BinaryFacts& binary);

// Applies the rules that name `deliverable`, or name no deliverable at all,
// with the imports each rule requires on `target`.
std::vector<std::string> check_binary_rules(const std::vector<BinaryRule>& rules, const std::string& deliverable,
                                            const BinaryFacts& binary, const std::string& target = "");

}  // namespace suite
