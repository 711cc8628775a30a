/*
 * Turns the verdicts of a run into console text. One function formats a single binary's verdict
 * from that verdict alone; the other walks the whole run, using the configuration to look up
 * targets, deliverables and variants by the names the verdicts hold. Neither keeps state, so a
 * line can be printed while other binaries are still running and the summary once all are in.
 */
#include "verify_text.h"

#include <iomanip>
#include <sstream>

#include "check.h"
#include "check_text.h"
#include "labels.h"
#include "text.h"

namespace suite {

namespace {

// The short three-number form serves only when both expected failures and unexpected passes are
// zero; one of either switches to the five-number form.
std::string counts(const CheckOutcome& o) {
  if (o.expected_failed == 0 && o.unexpected_passed == 0) return counts_text(o.passed, o.failed, o.skipped);
  return counts_text(o.passed, o.failed, o.expected_failed, o.unexpected_passed, o.skipped);
}

}  // namespace

std::string verdict_line(const BinaryVerdict& v) {
  using R = BinaryVerdict::Result;
  std::ostringstream line;
  // setw pads but never cuts: a label over 14 characters pushes the rest right, and the explicit
  // space still separates them.
  line << std::left << std::setw(7) << (v.result == R::pass ? "pass" : v.result == R::fail ? "FAIL" : "ERROR")
       << std::setw(14) << binary_label(v) << " " << (v.result == R::error ? v.error : counts(v.outcome));
  return line.str();
}

void print_verify_summary(std::ostream& out, const SuiteConfig& config, const VerifyRun& run, bool list_passes) {
  int pass = 0, fail = 0, error = 0;
  for (const auto& v : run.verdicts) {
    if (v.result == BinaryVerdict::Result::pass) ++pass;
    else if (v.result == BinaryVerdict::Result::fail) ++fail;
    else ++error;
  }
  for (const auto& v : run.verdicts) {
    // An errored binary has no case results to show; here it is only counted.
    if (v.result == BinaryVerdict::Result::error) continue;
    // A pass with expected failures is still printed, so they stay visible without `list_passes`.
    if (v.result == BinaryVerdict::Result::pass && v.outcome.expected_failed == 0 && !list_passes) continue;
    out << "\n" << binary_label(v) << " (" << v.binary.string() << "):\n";
    print_outcome(out,
                  CheckRequest{config, config.target(v.target), config.deliverable(v.deliverable),
                               v.variant.empty() ? nullptr : &config.variant(v.variant), v.binary, false, 0, {}, {}},
                  v.outcome, list_passes);
  }
  if (!run.ignored.empty() || !run.missing.empty()) out << "\n";
  for (const auto& i : run.ignored) out << "ignored " << i.name << ": " << i.why << "\n";
  for (const auto& m : run.missing)
    out << "MISSING " << m << ": no file " << (run.directory / (m + program_extension(config.target(run.target)))).string()
        << "\n";
  out << "\n" << run.target;
  if (!run.directory.empty()) out << " " << run.directory.string();
  out << ": " << run.verdicts.size() << (run.verdicts.size() == 1 ? " binary: " : " binaries: ") << pass
      << " pass, " << fail << " fail, " << error << " error; " << run.missing.size() << " missing"
      << (run.missing.empty() ? "" : " (" + join(run.missing, ", ") + ")") << "; " << run.ignored.size() << " ignored\n";
  // These totals count cases, where the line above counts binaries.
  const VerifyCounts c = verify_counts(run);
  out << "cases: " << counts_text(c.passed, c.failed, c.expected_failed, c.unexpected_passed, c.skipped) << "\n";
  out << "runner: " << runner_text(run.runner) << "\n";
  if (!run.expectations.empty()) out << "expectations: " << run.expectations.string() << "\n";
  if (run.baseline) print_baseline(out, *run.baseline);
}

}  // namespace suite
