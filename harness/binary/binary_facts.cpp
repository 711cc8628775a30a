/*
 * Searches the defined symbols in order for an exact name; the result points into the caller's
 * facts.
 */
#include "binary_facts.h"

namespace suite {

const BinarySymbol* find_symbol(const BinaryFacts& facts, const std::string& name) {
  for (const auto& s : facts.defined)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace suite
