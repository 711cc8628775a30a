// The checks that a build variant's binaries get beyond their cases: a
// stripped binary must have lost the names its manifest keeps, a binary with
// debug information must describe the sample's functions in its DWARF, and
// a static one must need no shared library. And the case table's binary
// rules, less those a variant declares do not apply to it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "case_table.h"
#include "dwarf_info.h"
#include "elf_file.h"
#include "variant.h"

namespace suite {

// The binary has no symbol table, and none of `names` (the symbols the
// manifest and the case table name) is left in any of its symbol tables,
// except in the dynamic one where `primary` (the unstripped binary) has it
// there too: the loader needs those, and stripping cannot remove them (a
// MIPS position-independent executable exports its global functions so).
std::vector<std::string> check_stripped(const std::vector<std::string>& names, const BinaryFacts& binary,
                                        const BinaryFacts& primary);

// A stripped binary loads the same bytes as its primary: `binary` and
// `primary` are each read_loaded_sections of one. Says which sections are
// missing, added or differ; empty when the code and data are the same, so
// that what is proven of the primary's code holds for this binary too.
std::vector<std::string> check_same_code(const std::map<std::string, std::string>& binary,
                                         const std::map<std::string, std::string>& primary);

// The binary has DWARF for the compilation unit of `source`, and that unit
// defines every function among `expected`.
std::vector<std::string> check_debug_info(const std::vector<SymbolExpectation>& expected, const std::string& source,
                                          const DwarfFacts& dwarf);

// An optimisation level's build: what its manifest claims (same_as_primary;
// nullopt where it says nothing) against the SHA-256 of its bytes and of the
// primary binary's. Empty when the claim is the fact.
std::vector<std::string> check_same_as_primary(std::optional<bool> claimed, const std::string& binary_sha256,
                                               const std::string& primary_sha256);

// The binary is static: no program interpreter, no shared library needed.
std::vector<std::string> check_static(const BinaryFacts& binary);

// `symbols` without the sections they fix, where `variant` turns "section" off on `target`.
std::vector<SymbolExpectation> symbols_for_variant(std::vector<SymbolExpectation> symbols, const Variant& variant,
                                                   const std::string& target);

// `rules` without the kinds of rule that `variant` declares do not apply on `target`.
std::vector<BinaryRule> rules_for_variant(std::vector<BinaryRule> rules, const Variant& variant,
                                          const std::string& target);

}  // namespace suite
