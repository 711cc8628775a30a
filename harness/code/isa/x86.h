// What only the x86 family's tables (i386, x86_64, x86_64-windows) have.
#pragma once

#include <regex>

#include "never.h"

namespace suite {

struct X86Quirks {
  // How i386 position-independent code puts its own address in a register:
  // after a call of the next instruction, this pops the return address
  // into a register (group 1), which Isa::adds_immediate then moves to the
  // GOT's address.
  std::regex pops_into = never();
};

}  // namespace suite
