// Checks every ground-truth file of one target (its primary build and each
// build variant) with check_truth, and that every staged binary has one.
#pragma once

#include <ostream>
#include <string>

#include "target_info.h"

namespace suite {

// Prints a line per binary with a problem (each problem indented under it)
// and a summary; returns the number of problems.
// The target's readelf, named as its objdump is ("mips-linux-gnu-readelf").
std::string readelf_of(const std::string& objdump);

int check_target_truth(const TargetInfo& target, std::ostream& out);

}  // namespace suite
