// How a shape verdict cites what it found in the code: an address in hex,
// an instruction quoted with its address, a list of names. The property
// checks and the data flow they follow word their findings with these, so
// that every verdict spells an instruction the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disassembly.h"
#include "hex.h"  // the one spelling of an address

namespace suite {

// "`cmp r0, #6` at 0x416"
std::string quote(const Instruction& insn);

// "a, b, c", or "none" for no items.
std::string list(const std::vector<std::string>& items);

}  // namespace suite
