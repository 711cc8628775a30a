// The code part's tests: the instruction-set table of a target by its name,
// as each target's declaration chooses its family.
#pragma once

#include <map>
#include <string>

#include "isa_table.h"

namespace suite::testing {

inline const Isa& isa_of(const std::string& target) {
  static const std::map<std::string, std::string> families = {
      {"sparc", "sparc"}, {"i686", "i386"},  {"x86_64", "x86_64"},   {"win64", "x86_64-windows"}, {"ppc", "powerpc"},
      {"mips", "mips"},   {"armhf", "arm"}, {"aarch64", "aarch64"}, {"riscv64", "riscv64"},
      {"armel", "arm"},   {"mipsel", "mipsel"}, {"m68k", "m68k"}, {"hppa", "hppa"},
      {"s390x", "s390x"}, {"sh4", "sh4"},
      {"alpha", "alpha"},
      {"ppc64", "powerpc64"}, {"ppc64el", "powerpc64le"},
      {"mips64", "mips64"}, {"mips64el", "mips64el"},
      {"sparc64", "sparc64"}};
  return isa_of_family(families.at(target));
}

}  // namespace suite::testing
