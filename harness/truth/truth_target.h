// Checks every ground-truth file of one target (its primary build and each
// build variant) with check_truth, and that every staged binary has one.
#pragma once

#include <ostream>

#include "target_info.h"

namespace suite {

// Prints a line per binary with a problem (each problem indented under it)
// and a summary; returns the number of problems.
int check_target_truth(const TargetInfo& target, std::ostream& out);

}  // namespace suite
