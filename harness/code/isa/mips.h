// What only 64-bit MIPS's tables (mips64, mips64el: the n64 ABI) have.
#pragma once

#include <regex>
#include <vector>

#include "never.h"

namespace suite {

struct Mips64Quirks {
  // Whether the register that an Isa::pic_base instruction writes holds the
  // GOT's address, as long as each later write of it adds to it: no load or
  // store through it reaches the program's data (n64 code keeps the GOT's
  // address in whichever register is free, not only in gp, where it needs
  // no gp of its own to preserve: an unoptimised leaf).
  bool pic_base_holds_got = false;
  // A shift left of a constant being formed (groups: destination, source,
  // bits; the shift is the bits plus `extra`), between the steps of an
  // add_wide pair rule: the shifted value stays the register's high part.
  struct ShiftRule {
    std::regex pattern;
    unsigned extra = 0;
  };
  std::vector<ShiftRule> shifts_constant;
  // The sum of two registers that each hold a part of a constant (groups:
  // destination, the two sources): optimised code forms %highest and
  // %higher in one register, %hi and %lo in another, and adds them.
  std::regex adds_constants = never();
};

}  // namespace suite
