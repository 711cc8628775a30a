// What only the SuperH (sh4) table has.
#pragma once

#include <regex>

#include "never.h"

namespace suite {

struct Sh4Quirks {
  // A load of a constant from a literal pool in the code, whose value the
  // disassembler writes in its comment (pool_value: group 1, hex). Calls
  // and jumps through a register that such a load set carry the pool's
  // word as their target (parse_objdump): a jump with a target is then a
  // jump to that place (a tail call), not a dispatch.
  std::regex pool_load = never();
  std::regex pool_value = never();
  // An indirect jump that adds its register to its own address plus
  // relative_jump_base (braf: its address plus 4): a switch's table then
  // holds offsets from there.
  std::regex relative_jump = never();
  unsigned relative_jump_base = 0;
  // The load of such a table's entry just before the jump, group 1 the
  // entry's size as the load names it (b: a byte, w: a half-word, l: a
  // word; mov.b @(r0,rN),rM).
  std::regex relative_table_load = never();
};

}  // namespace suite
