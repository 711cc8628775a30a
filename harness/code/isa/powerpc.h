// What only the PowerPC family's tables (powerpc, powerpc64, powerpc64le) have.
#pragma once

#include <regex>

#include "never.h"

namespace suite {

struct PowerPcQuirks {
  // Instructions that address memory at two registers' sum without
  // brackets (lbzx rD,rA,rB): group 1 is the base register.
  std::regex indexed_memory = never();
  // 64-bit: a doubleword constant built in one register, its high word by
  // lis/ori, shifted up by 32 (sldi, rldicr), its low word ored in by
  // oris/ori: every value an ori or oris completes is a constant formed.
  bool doubleword_constants = false;
  // A call that names no register (bctrl, through the count register)
  // calls what this instruction moved there last: group 1 is the general
  // register moved (mtctr r12).
  std::regex call_register_move = never();
};

}  // namespace suite
