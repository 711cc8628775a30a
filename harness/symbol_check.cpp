/*
 * Compares each expected symbol with the binary's own, gathering every mismatch instead of
 * stopping at the first. Problems come out in the order of the expectations and, within one
 * symbol, as linkage, kind, size, section; the tests index into that order.
 */
#include "symbol_check.h"

namespace suite {

std::vector<std::string> check_symbols(const std::vector<SymbolExpectation>& expected, const ElfFacts& binary,
                                       const std::string& target) {
  std::vector<std::string> problems;
  // One line stands for the whole table here, instead of one per symbol.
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
    // An expectation without a size, or with an empty section for this target, leaves that
    // property unchecked.
    if (want.size) differ("size", std::to_string(*want.size), std::to_string(have->size));
    if (std::string section = want.section_on(target); !section.empty()) differ("section", section, have->section);
  }
  return problems;
}

}  // namespace suite
