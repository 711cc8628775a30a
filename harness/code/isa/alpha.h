// What only the Alpha table has.
#pragma once

#include <regex>

#include "never.h"

namespace suite {

struct AlphaQuirks {
  // Isa::destination_last holds for the operate instructions, but these
  // write their first operand all the same (the loads and lda/ldah:
  // `ldl t0,16(fp)`, while `addl t0,0x1,t1` writes t1).
  std::regex destination_first = never();
  // Jumps through a register after which the disassembler prints an
  // address that is only a hint for the branch predictor
  // (`jsr ra,(t12),120000470 <main+0x40>`), not where the jump goes.
  std::regex hinted_jump = never();
  // The ABI keeps a GOT pointer that a function sets from its own address
  // as it starts (`ldah gp,2(t12)` then `lda gp,31712(gp)`, t12 holding the
  // function's address): the two instructions, the value of each in group
  // 1, the first's shifted left by 16. A caller that shares the GOT calls
  // past them, at the function's address plus 8.
  std::regex own_base_high = never(), own_base_low = never();
  // An address formed from that pointer: a high part added to it (group 1:
  // the destination, group 2: the value, shifted left by 16), then a low
  // part (group 1: the destination, group 2: the value, group 3: the source).
  std::regex base_high = never(), base_low = never();
};

}  // namespace suite
