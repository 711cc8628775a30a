#include "call_graph.h"

#include <regex>
#include <sstream>
#include <stdexcept>

#include "disassembly.h"

namespace suite {
namespace {

bool is_transfer(std::string_view mnemonic) {
  return mnemonic.starts_with('b') || mnemonic.starts_with('j') || mnemonic.starts_with("call") ||
         mnemonic.starts_with("tail");
}

}  // namespace

CallGraph parse_disassembly(std::string_view text) {
  // "00001139 <c1>:" opens a function; "  1159:\tcall   1172 <c2>" is an
  // instruction, as objdump prints it with --no-show-raw-insn.
  static const std::regex header(R"(^[0-9a-f]+ <([^>]+)>:\s*$)");
  static const std::regex instruction(R"(^\s*[0-9a-f]+:\t(\S+)(.*)$)");
  static const std::regex target(R"(<([^<>+]+)>)");
  CallGraph graph;
  std::string current;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, header)) {
      current = m[1];
      graph[current];
      continue;
    }
    if (current.empty() || !std::regex_match(line, m, instruction) || !is_transfer(m[1].str())) continue;
    const std::string operands = m[2];
    for (std::sregex_iterator it(operands.begin(), operands.end(), target), end; it != end; ++it)
      graph[current].insert((*it)[1]);
  }
  return graph;
}

CallGraph read_call_graph(const std::string& objdump, const std::filesystem::path& binary) {
  return parse_disassembly(disassembly_text(objdump, binary));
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
