// Which functions of a binary hand control directly to which others, read
// from the target's own disassembly as disassembly.h parses it, so that a
// case table can require that a sample's calls survive its build (e.g. that
// two functions still call each other rather than one having been folded
// into the other).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disassembly.h"

namespace suite {

// Function name -> every name that one of its call, jump or branch
// instructions targets at its very start (a call, or a jump that ends the
// function in another). Names are as the disassembler gives them
// ("printf@plt"); a target inside a function ("c1+0x18") is no edge.
using CallGraph = std::map<std::string, std::set<std::string>>;

// The call graph of a disassembly, whatever the target's instruction set:
// branch mnemonics start with b or j (b, bl, bal, blt, jal, jmp, j.. ) or are
// call or tail; every other instruction, an address load included, is no edge.
CallGraph call_graph(const Disassembly& code);

// Runs `objdump -d` on the binary and reads its call graph; throws when
// objdump cannot be run or fails.
CallGraph read_call_graph(const std::string& objdump, const std::filesystem::path& binary);

// One line per missing edge (or missing caller); empty when every expected
// call is present.
std::vector<std::string> check_calls(const std::map<std::string, std::vector<std::string>>& expected,
                                     const CallGraph& graph);

}  // namespace suite
