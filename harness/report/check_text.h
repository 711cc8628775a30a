// The console text of one check: its notes, each failure in full, skips
// with their reasons, the shapes' verdicts and one summary line. `check`
// and `verify` print it, the latter for every binary of a directory.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "check.h"

namespace suite {

// One line per shape: holds, narrowed (with the reason) or FAIL (with what
// was found instead); where the shapes are `reported`, "not made" in place
// of FAIL.
void print_shapes(std::ostream& out, const std::string& where, const std::vector<ShapeResult>& shapes,
                  bool reported = false);

// Every failure in full, skips with their reasons, then a summary line.
void print_outcome(std::ostream& out, const CheckRequest& request, const CheckOutcome& outcome, bool list_passes);

}  // namespace suite
