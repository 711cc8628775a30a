// What the closing table and the page both say of a run, in the same words:
// which run (or runs merged) the results are of, and what its build left to
// full builds and runs.
#pragma once

#include <string>
#include <vector>

#include "suite_config.h"
#include "test_run.h"

namespace suite {

// "run <id>, started <time>" (with its shard), or the runs merged.
std::string runs_text(const std::vector<TestRun>& runs);

// What the build left to full builds and runs: the targets whose
// declarations leave variants out of a quick build, each with how many, or
// "" when the build has every variant.
std::string left_to_full_text(const SuiteConfig& config);

}  // namespace suite
