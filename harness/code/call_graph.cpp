/*
 * Reduces each disassembled function to the set of names it transfers control to, then looks up
 * expected caller and callee pairs in that map. Names are compared as plain strings, so a table
 * must spell them as the disassembler does.
 */
#include "call_graph.h"

#include <string_view>

namespace suite {
namespace {

// The prefixes also admit some non-branches, such as x86 bswap; call_graph drops that one because
// it has no target.
bool is_transfer(std::string_view mnemonic) {
  return mnemonic.starts_with('b') || mnemonic.starts_with('j') || mnemonic.starts_with("call") ||
         mnemonic.starts_with("tail");
}

}  // namespace

CallGraph call_graph(const Disassembly& code) {
  CallGraph graph;
  for (const auto& [name, fn] : code.functions) {
    // Makes the entry even for a function without calls, so check_calls can tell it from an absent
    // one.
    auto& targets = graph[name];
    for (const auto& insn : fn.instructions)
      if (is_transfer(insn.mnemonic) && insn.target && insn.target_name.find('+') == std::string::npos)
        targets.insert(insn.target_name);
  }
  return graph;
}

CallGraph read_call_graph(const std::string& objdump, const std::filesystem::path& binary) {
  return call_graph(read_disassembly(objdump, binary));
}

std::vector<std::string> check_calls(const std::map<std::string, std::vector<std::string>>& expected,
                                     const CallGraph& graph) {
  std::vector<std::string> problems;
  for (const auto& [caller, callees] : expected) {
    auto it = graph.find(caller);
    if (it == graph.end()) {
      problems.push_back(caller + ": no such function in the disassembly");
      continue;
    }
    for (const auto& callee : callees)
      if (!it->second.count(callee)) problems.push_back(caller + " does not call " + callee);
  }
  return problems;
}

}  // namespace suite
