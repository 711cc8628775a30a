/*
 * Builds the quoted text for findings; an empty result, not only an empty list, turns into "none".
 */
#include "verdict_text.h"

#include <sstream>

namespace suite {

std::string quote(const Instruction& insn) { return "`" + insn.text() + "` at " + hex(insn.address); }

std::string list(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
  return out.empty() ? "none" : out;
}

}  // namespace suite
