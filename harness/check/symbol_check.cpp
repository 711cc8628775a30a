/*
 * Compares declared expectations with facts already read from a binary and returns the mismatches
 * as sentences, so an empty vector means success. Symbols can be judged in two independent ways,
 * from the parsed BinaryFacts or from raw nm text. The rule and library checks use only the parsed
 * facts. No state is kept between calls, and problems come out in the order of the expectations or
 * rules, which the tests rely on by index.
 */
#include "symbol_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

namespace suite {

std::vector<std::string> check_symbols(const std::vector<SymbolExpectation>& expected, const BinaryFacts& binary,
                                       const std::string& target) {
  std::vector<std::string> problems;
  // A stripped binary gets one message instead of one "not defined" for each expectation. With
  // nothing expected it passes, stripped or not.
  if (binary.stripped && !expected.empty()) {
    problems.push_back("the binary is stripped: no symbol table to check");
    return problems;
  }
  for (const auto& want : expected) {
    const BinarySymbol* have = find_symbol(binary, want.name);
    if (!have) {
      problems.push_back(want.name + ": not defined in the binary");
      // An absent symbol has no properties to compare, so it yields this one problem, while a
      // present one can yield up to four.
      continue;
    }
    auto differ = [&](const std::string& what, const std::string& w, const std::string& h) {
      if (w != h) problems.push_back(want.name + ": " + what + " is " + h + ", expected " + w);
    };
    differ("linkage", want.linkage, have->linkage);
    differ("kind", want.kind, have->kind);
    // Both sizes must be known. An expected 8 against a recorded 4 is a problem, but a missing
    // value on either side skips the comparison, and sizes_unchecked reports the case where only
    // the binary's is missing.
    if (want.size && have->size) differ("size", std::to_string(*want.size), std::to_string(*have->size));
    // An empty section means that none is expected on this target, so nothing is compared.
    if (std::string section = want.section_on(target); !section.empty()) differ("section", section, have->section);
  }
  return problems;
}

std::vector<std::string> sizes_unchecked(const std::vector<SymbolExpectation>& expected, const BinaryFacts& binary) {
  std::vector<std::string> names;
  // A symbol that is absent altogether is left out here, since check_symbols already reports it.
  for (const auto& want : expected)
    if (const BinarySymbol* have = find_symbol(binary, want.name); want.size && have && !have->size)
      names.push_back(want.name);
  return names;
}

std::vector<std::string> check_symbols_nm(const std::vector<SymbolExpectation>& expected, const std::string& nm_output) {
  // A multimap, because file-local symbols of one name may occur several times and the duplicates
  // have to be counted below.
  std::multimap<std::string, char> letters;  // name -> nm's letter
  std::istringstream in(nm_output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string address, letter, name;
    // An undefined symbol has no address, so in "U printf" the U lands in address and printf in
    // letter, the read of name fails, and the line is dropped. Only symbols with an address are
    // therefore kept.
    if (fields >> address >> letter >> name && letter.size() == 1) letters.emplace(name, letter[0]);
  }
  std::vector<std::string> problems;
  for (const auto& want : expected) {
    auto [first, last] = letters.equal_range(want.name);
    auto count = std::distance(first, last);
    // With several entries of one name there is no telling which one is meant, so duplicates are a
    // problem even when their letters agree.
    if (count != 1) {
      problems.push_back("nm: " + want.name + (count == 0 ? ": not listed" : ": listed " + std::to_string(count) + " times"));
      continue;
    }
    char c = first->second;
    // 64-bit PowerPC ELFv1: a function's symbol names its descriptor, a
    // data word in .opd, and nm's synthetic ".name" its code: such a pair is
    // one function.
    if (c == 'D' || c == 'd') {
      auto [dot, dot_end] = letters.equal_range("." + want.name);
      // The case must agree: D pairs only with T, and d only with t. Taking over the code entry's
      // letter turns the kind into function and keeps the linkage. Any other combination leaves c
      // as it was, so the symbol counts as an object.
      if (std::distance(dot, dot_end) == 1 && dot->second == (c == 'D' ? 'T' : 't')) c = dot->second;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // For example, b gives upper B, which is in the list but differs from c, so it is an internal
    // object. W is in neither list and becomes "neither other", which matches no external or
    // internal expectation.
    std::string linkage = std::strchr("TDBRGS", upper) ? (c == upper ? "external" : "internal") : "neither";
    std::string kind = upper == 'T' ? "function" : std::strchr("DBRGS", upper) ? "object" : "other";
    if (linkage != want.linkage || kind != want.kind)
      problems.push_back("nm: " + want.name + ": letter " + std::string(1, c) + " (" + linkage + " " + kind +
                         "), expected " + want.linkage + " " + want.kind);
  }
  return problems;
}

std::vector<std::string> check_binary_rules(const std::vector<BinaryRule>& rules, const std::string& deliverable,
                                            const BinaryFacts& binary, const std::string& target) {
  std::vector<std::string> problems;
  auto imported = [&](const std::string& name) {
    // binary_search needs binary.imports to be sorted. On an unsorted list it could miss a name
    // that is there.
    return std::binary_search(binary.imports.begin(), binary.imports.end(), name);
  };
  for (const auto& rule : rules) {
    // An empty deliverables list makes the rule apply to every deliverable.
    if (!rule.deliverables.empty() &&
        std::find(rule.deliverables.begin(), rule.deliverables.end(), deliverable) == rule.deliverables.end())
      continue;
    for (const auto& name : rule.imports_on(target))
      if (!imported(name)) problems.push_back(name + ": not imported, but the binary must call it from a library");
    for (const auto& name : rule.not_imports)
      if (imported(name)) problems.push_back(name + ": imported, but the binary must not call it");
    // An unset pie means the rule has no opinion, which differs from false, the demand that the
    // binary not be position-independent.
    if (rule.pie && *rule.pie != binary.pie)
      problems.push_back(std::string("the binary is ") + (binary.pie ? "" : "not ") +
                         "position-independent, expected " + (*rule.pie ? "" : "not ") + "position-independent");
    if (!rule.distinct_addresses.empty() && binary.stripped) {
      problems.push_back("the binary is stripped: no addresses to compare");
      // Only the address part of this rule is given up. Its import and pie parts have been checked
      // above, and the loop goes on to the next rule.
      continue;
    }
    // Created anew for each rule, so names are compared only within one rule's list and never
    // across rules.
    std::map<unsigned long, std::string> seen;  // address -> first name found there
    for (const auto& name : rule.distinct_addresses) {
      const BinarySymbol* s = find_symbol(binary, name);
      if (!s) {
        problems.push_back(name + ": not defined in the binary");
        continue;
      }
      // emplace leaves an existing entry alone, so a third name at the same address is also
      // reported against the first one.
      auto [it, added] = seen.emplace(s->address, name);
      if (!added) problems.push_back(name + ": at the same address as " + it->second);
    }
  }
  return problems;
}

std::vector<std::string> check_needed(const std::vector<std::string>& expected, const BinaryFacts& binary) {
  // Sorted copies make the order of the libraries irrelevant, but duplicates still count: a
  // library listed twice on one side and once on the other is a mismatch.
  std::vector<std::string> want = expected, have = binary.needed;
  std::sort(want.begin(), want.end());
  std::sort(have.begin(), have.end());
  if (want == have) return {};
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? std::string("nothing") : out;
  };
  // At most one problem is returned, and it shows both full lists rather than the difference.
  return {"needs " + join(have) + "; expected exactly " + join(want)};
}

}  // namespace suite
