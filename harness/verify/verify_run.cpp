/*
 * Sums a run's case counts, labels its binaries and derives the exit status, which with a baseline
 * rests on the comparison and the summed unexpected passes.
 */
#include "verify_run.h"

namespace suite {

VerifyCounts verify_counts(const VerifyRun& run) {
  VerifyCounts c;
  for (const auto& v : run.verdicts) {
    c.passed += v.outcome.passed;
    c.failed += v.outcome.failed;
    c.expected_failed += v.outcome.expected_failed;
    c.unexpected_passed += v.outcome.unexpected_passed;
    c.skipped += v.outcome.skipped;
  }
  return c;
}

std::string binary_label(const BinaryVerdict& v) {
  return v.variant.empty() ? v.deliverable : v.variant + "/" + v.deliverable;
}

int verify_exit_status(const VerifyRun& run) {
  // || binds tighter than ?:, so either condition alone gives 1.
  if (run.baseline) return run.baseline->regressed() || verify_counts(run).unexpected_passed > 0 ? 1 : 0;
  if (!run.missing.empty()) return 1;
  for (const auto& v : run.verdicts)
    if (v.result != BinaryVerdict::Result::pass) return 1;
  return 0;
}

}  // namespace suite
