#include "symbol_check.h"

#include <algorithm>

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

std::vector<std::string> check_needed(const std::vector<std::string>& expected, const ElfFacts& binary) {
  std::vector<std::string> want = expected, have = binary.needed;
  std::sort(want.begin(), want.end());
  std::sort(have.begin(), have.end());
  if (want == have) return {};
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? std::string("nothing") : out;
  };
  return {"needs " + join(have) + "; expected exactly " + join(want)};
}

}  // namespace suite
