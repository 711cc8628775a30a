/*
 * Judges a variant's binary against its primary, its debug information or its manifest's claim,
 * and trims the case table's expectations to what applies to the variant. The checks return
 * problem sentences, with an empty vector for success. The two trimming functions work on by-value
 * copies and empty the fields that are turned off, because check_symbols and check_binary_rules
 * read an empty or unset field as nothing to check. Trimming therefore has to come before those
 * checks.
 */
#include "variant_checks.h"

#include <algorithm>

namespace suite {

std::vector<std::string> check_stripped(const std::vector<std::string>& names, const BinaryFacts& binary,
                                        const BinaryFacts& primary) {
  auto exported = [](const BinaryFacts& f, const std::string& name) {
    // Needs exports in sorted order, in both the binary and the primary.
    return std::binary_search(f.exports.begin(), f.exports.end(), name);
  };
  std::vector<std::string> problems;
  if (!binary.stripped) problems.push_back("the binary still has a symbol table (.symtab)");
  for (const auto& name : names) {
    // The static and the dynamic table are tested separately, so one name can yield two problems.
    if (find_symbol(binary, name)) problems.push_back(name + ": still named in the symbol table");
    if (exported(binary, name) && !exported(primary, name))
      problems.push_back(name + ": named in the dynamic symbol table, where the unstripped binary does not name it");
  }
  return problems;
}

std::vector<std::string> check_same_code(const std::map<std::string, std::string>& binary,
                                         const std::map<std::string, std::string>& primary) {
  std::vector<std::string> problems;
  // The first pass finds sections that are missing or changed, and the second finds added ones,
  // which a walk over primary alone would not see. With .text and .data in primary and .text and
  // .extra in binary, .data is reported missing, then .extra as not in the primary.
  for (const auto& [section, bytes] : primary) {
    auto it = binary.find(section);
    if (it == binary.end()) problems.push_back("loaded section " + section + " of the primary binary is missing");
    else if (it->second != bytes) problems.push_back("loaded section " + section + " differs from the primary binary's");
  }
  for (const auto& [section, bytes] : binary)
    if (!primary.contains(section)) problems.push_back("loaded section " + section + " is not in the primary binary");
  return problems;
}

std::vector<std::string> check_debug_info(const std::vector<SymbolExpectation>& expected, const std::string& source,
                                          const DwarfFacts& dwarf) {
  // The two early returns keep one root cause from being repeated for each function, and the
  // second also guards the uses of unit below.
  if (dwarf.units.empty()) return {"the binary has no DWARF debug information"};
  const DwarfUnit* unit = dwarf.unit_for(source);
  if (!unit) return {"the DWARF has no compilation unit for " + source};
  std::vector<std::string> problems;
  // Only functions are looked up. Expected objects are passed over without a message, even when
  // the unit does not describe them.
  for (const auto& s : expected)
    if (s.kind == "function" && !unit->functions.contains(s.name))
      problems.push_back(s.name + ": no subprogram of that name in the DWARF of " + unit->name);
  return problems;
}

std::vector<std::string> check_same_as_primary(std::optional<bool> claimed, const std::string& binary_sha256,
                                               const std::string& primary_sha256) {
  // The digests are compared as text, so both must be written in the same form, including the case
  // of the hex digits.
  const bool same = binary_sha256 == primary_sha256;
  // Has to come first, since the lines below dereference claimed.
  if (!claimed) return {"its manifest does not say whether it is the primary binary byte for byte (same_as_primary): run ./suite build"};
  if (*claimed && !same) return {"its manifest says it is the primary binary byte for byte, but the bytes differ"};
  if (!*claimed && same) return {"its manifest says it differs from the primary binary, but the two are byte for byte the same"};
  return {};
}

std::vector<std::string> check_static(const BinaryFacts& binary) {
  std::vector<std::string> problems;
  if (!binary.is_static) problems.push_back("the binary is not static: it has a program interpreter or a dynamic section");
  // Independent of the check above, so a dynamic binary gets one problem for being dynamic and one
  // more for each library.
  for (const auto& lib : binary.needed) problems.push_back("needs " + lib + ", though linked statically");
  return problems;
}

std::vector<SymbolExpectation> symbols_for_variant(std::vector<SymbolExpectation> symbols, const Variant& variant,
                                                   const std::string& target) {
  if (variant.rule_off("section", target))
    for (auto& s : symbols) {
      // Both fields must go: section_on prefers a target's own entry and otherwise falls back to
      // section, so clearing one would leave the other in force.
      s.section.clear();
      s.target_sections.clear();
    }
  return symbols;
}

std::vector<BinaryRule> rules_for_variant(std::vector<BinaryRule> rules, const Variant& variant,
                                          const std::string& target) {
  // Rules are emptied but not removed, so their number and order stay the same. The deliverables
  // list is left alone, because an emptied one would make the rule apply to every deliverable.
  for (auto& rule : rules) {
    // "imports" covers both directions, the required imports and the forbidden ones.
    if (variant.rule_off("imports", target)) {
      rule.imports.clear();
      rule.not_imports.clear();
    }
    // Reset rather than set to false, since false would demand a binary that is not
    // position-independent.
    if (variant.rule_off("pie", target)) rule.pie.reset();
    // With no names left, check_binary_rules also drops its complaint that a stripped binary has
    // no addresses to compare.
    if (variant.rule_off("distinct_addresses", target)) rule.distinct_addresses.clear();
  }
  return rules;
}

}  // namespace suite
