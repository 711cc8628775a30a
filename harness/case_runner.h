// Runs the cases of a case table against one binary of one target, in
// parallel, and judges each run.
#pragma once

#include <string>
#include <vector>

#include "case_table.h"
#include "subprocess.h"
#include "target_info.h"

namespace suite {

struct CaseResult {
  enum class Verdict { pass, skipped, wrong_output, wrong_status, signaled, timed_out, wrote_stderr, not_started };
  const Case* test_case = nullptr;
  Verdict verdict = Verdict::pass;
  std::string detail;  // what differed, or why skipped; empty on a pass
  double seconds = 0;
};

const char* verdict_name(CaseResult::Verdict v);

// Judges one finished run against its case. A run can fail in several ways
// at once; the verdict is the first of: not started, timeout, signal,
// standard error, output, status. The detail lists every problem found.
CaseResult judge(const Case& c, const SpawnResult& run);

// Runs every case that applies to the target on `jobs` threads (0: one per
// core); results come back in the order of the table.
// Cases that carry one of `skip_labels` (e.g. "slow") are skipped, saying so.
std::vector<CaseResult> run_cases(const CaseTable& table, const TargetInfo& target, const std::string& binary,
                                  unsigned jobs = 0, const std::vector<std::string>& skip_labels = {});

}  // namespace suite
