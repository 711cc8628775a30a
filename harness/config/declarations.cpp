/*
 * Looks for a target's own reason in not_on first, so it wins even when targets lists that target.
 */
#include "declarations.h"

#include <algorithm>

namespace suite {

std::string Deliverable::not_built_on(const std::string& target) const {
  if (auto it = not_on.find(target); it != not_on.end()) return it->second;
  if (targets.empty() || std::find(targets.begin(), targets.end(), target) != targets.end()) return "";
  return skip_reason;
}

}  // namespace suite
