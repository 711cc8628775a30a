#include "verdict_text.h"

#include <sstream>

namespace suite {

std::string hex(uint64_t v) {
  std::ostringstream out;
  out << "0x" << std::hex << v;
  return out.str();
}

std::string quote(const Instruction& insn) { return "`" + insn.text() + "` at " + hex(insn.address); }

std::string list(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
  return out.empty() ? "none" : out;
}

}  // namespace suite
