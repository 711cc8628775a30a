#include "symbol_check.h"

#include <algorithm>
#include <map>

namespace suite {

std::vector<std::string> check_symbols(const std::vector<SymbolExpectation>& expected, const ElfFacts& binary) {
  std::vector<std::string> problems;
  if (binary.stripped && !expected.empty()) {
    problems.push_back("the binary is stripped: no symbol table to check");
    return problems;
  }
  for (const auto& want : expected) {
    const ElfSymbol* have = find_symbol(binary, want.name);
    if (!have) {
      problems.push_back(want.name + ": not defined in the binary");
      continue;
    }
    auto differ = [&](const std::string& what, const std::string& w, const std::string& h) {
      if (w != h) problems.push_back(want.name + ": " + what + " is " + h + ", expected " + w);
    };
    differ("linkage", want.linkage, have->linkage);
    differ("kind", want.kind, have->kind);
    if (want.size) differ("size", std::to_string(*want.size), std::to_string(have->size));
    if (!want.section.empty()) differ("section", want.section, have->section);
  }
  return problems;
}

std::vector<std::string> check_binary_rules(const std::vector<BinaryRule>& rules, const std::string& deliverable,
                                            const ElfFacts& binary) {
  std::vector<std::string> problems;
  auto imported = [&](const std::string& name) {
    return std::binary_search(binary.imports.begin(), binary.imports.end(), name);
  };
  for (const auto& rule : rules) {
    if (!rule.deliverables.empty() &&
        std::find(rule.deliverables.begin(), rule.deliverables.end(), deliverable) == rule.deliverables.end())
      continue;
    for (const auto& name : rule.imports)
      if (!imported(name)) problems.push_back(name + ": not imported, but the binary must call it from a library");
    for (const auto& name : rule.not_imports)
      if (imported(name)) problems.push_back(name + ": imported, but the binary must not call it");
    if (rule.pie && *rule.pie != binary.pie)
      problems.push_back(std::string("the binary is ") + (binary.pie ? "" : "not ") +
                         "position-independent, expected " + (*rule.pie ? "" : "not ") + "position-independent");
    if (!rule.distinct_addresses.empty() && binary.stripped) {
      problems.push_back("the binary is stripped: no addresses to compare");
      continue;
    }
    std::map<unsigned long, std::string> seen;  // address -> first name found there
    for (const auto& name : rule.distinct_addresses) {
      const ElfSymbol* s = find_symbol(binary, name);
      if (!s) {
        problems.push_back(name + ": not defined in the binary");
        continue;
      }
      auto [it, added] = seen.emplace(s->address, name);
      if (!added) problems.push_back(name + ": at the same address as " + it->second);
    }
  }
  return problems;
}

}  // namespace suite
