// The instruction-set families' tables, one maker per family, each in the
// file of its family (code/isa/<family>.cpp); isa_table.cpp's makers()
// lists them by name. Internal to the code part.
#pragma once

#include <regex>

#include "../isa_table.h"

namespace suite {

// A pattern as the families' tables write them.
inline std::regex re(const char* pattern) { return std::regex(pattern, std::regex::ECMAScript | std::regex::optimize); }
inline std::regex re(const std::string& pattern) { return re(pattern.c_str()); }

// x86.cpp: AT&T syntax; the two 64-bit tables differ in the calling convention.
Isa make_i386();
Isa make_x86_64();
Isa make_x86_64_windows();
// sparc.cpp
Isa make_sparc();
Isa make_sparc64();
// powerpc.cpp
Isa make_powerpc();
Isa make_powerpc64();
Isa make_powerpc64le();
// mips.cpp
Isa make_mips();
Isa make_mipsel();
Isa make_mips64();
Isa make_mips64el();
// arm.cpp: 32-bit ARM (ARM and Thumb-2 code) and AArch64
Isa make_arm();
Isa make_aarch64();
// riscv.cpp
Isa make_riscv64();
// One family each.
Isa make_m68k();
Isa make_hppa();
Isa make_s390x();
Isa make_sh4();
Isa make_alpha();

}  // namespace suite
