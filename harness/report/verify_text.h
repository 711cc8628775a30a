// The console text of `verify`: one line per binary as it finishes, and the
// run's closing summary.
#pragma once

#include <ostream>
#include <string>

#include "suite_config.h"
#include "verify_run.h"

namespace suite {

// "pass   argcase1   20 passed, 0 failed, 0 skipped", or the error instead.
std::string verdict_line(const BinaryVerdict& v);

// Every failing binary's failures in full (with `list_passes`, every
// binary's cases), then the ignored files, the missing deliverables and one
// summary line.
void print_verify_summary(std::ostream& out, const SuiteConfig& config, const VerifyRun& run, bool list_passes);

}  // namespace suite
