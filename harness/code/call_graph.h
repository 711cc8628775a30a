// Which functions of a binary hand control directly to which others, read
// from the target's own disassembler, so that a case table can require that
// a sample's calls survive its build (e.g. that two functions still call
// each other rather than one having been folded into the other).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// Function name -> every name that one of its call, jump or branch
// instructions targets at its very start (a call, or a jump that ends the
// function in another). Names are as the disassembler gives them
// ("printf@plt"); a target inside a function ("c1+0x18") is no edge.
using CallGraph = std::map<std::string, std::set<std::string>>;

// Parses the text of `objdump -d --no-show-raw-insn`, whatever the target's instruction set:
// branch mnemonics start with b or j (b, bl, bal, blt, jal, jmp, j.. ) or are
// call or tail; every other instruction, an address load included, is no edge.
CallGraph parse_disassembly(std::string_view text);

// Runs `objdump -d` on the binary and parses its output; throws when
// objdump cannot be run or fails.
CallGraph read_call_graph(const std::string& objdump, const std::filesystem::path& binary);

// One line per missing edge (or missing caller); empty when every expected
// call is present.
std::vector<std::string> check_calls(const std::map<std::string, std::vector<std::string>>& expected,
                                     const CallGraph& graph);

}  // namespace suite
