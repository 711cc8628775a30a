// What only the m68k table has.
#pragma once

#include <regex>
#include <vector>

#include "never.h"

namespace suite {

struct M68kQuirks {
  // group 1: a constant the instruction carries whole, in signed decimal
  // ("#-2147482584"), taken as its 32-bit pattern
  std::vector<std::regex> decimal_immediates;
  // A jump through a table of 2-byte offsets that the code places right
  // after it, each the distance from the table's start to its target
  // (`jmp %pc@(table,%d0:w)`): group 1 is the table's address as the
  // disassembler names it. objdump reads such a table as instructions;
  // read_offset_tables (jump_tables.h) reads it as data.
  std::regex offset_table_jump = never();
  // A mask kept in a register: `register_mask` ands the index with a
  // register (group 1), which `register_constant` set to a constant
  // (group 1: the value, group 2: the register) just before.
  std::regex register_mask = never();
  std::regex register_constant = never();
};

}  // namespace suite
