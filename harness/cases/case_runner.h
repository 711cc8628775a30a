// Runs the cases of a case table against one binary of one target, in
// parallel, each in a fresh empty working directory of its own, and judges
// each run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "case_table.h"
#include "subprocess.h"
#include "target_info.h"

namespace suite {

// What a user expects of a case of a binary of theirs (see expectations.h):
// that it fails (a known failure), that it is not run at all, or that it
// may pass or fail (flaky); and why.
struct CaseExpectation {
  enum class Kind { fail, skip, flaky };
  Kind kind = Kind::fail;
  std::string reason;
};

// The user's expectations for the cases of one binary: by case name, and
// for every case the names leave out.
struct ExpectedCases {
  std::map<std::string, CaseExpectation> by_case;
  std::optional<CaseExpectation> every_case;
  // The expectation of the case named so, or nullptr.
  const CaseExpectation* find(const std::string& name) const;
  bool empty() const { return by_case.empty() && !every_case; }
};

struct CaseResult {
  enum class Verdict {
    pass, skipped, wrong_output, wrong_status, signaled, timed_out, wrote_stderr, not_started,
    too_much_output, out_of_memory, left_running
  };
  const Case* test_case = nullptr;
  Verdict verdict = Verdict::pass;
  std::string detail;  // what differed, or why skipped; empty on a pass
  double seconds = 0;
  // What the user expects of it (fail or flaky), a copy: the result outlives
  // the expectations it was run with.
  std::optional<CaseExpectation> expected;
};

// A case's result as a run counts it: the program's verdict weighed against
// what the user expects. A failure expected (or flaky) is an expected
// failure; a pass that was expected to fail is an unexpected pass, which
// fails the run like a failure.
enum class CaseStatus { pass, fail, expected_fail, unexpected_pass, skipped };
CaseStatus case_status(const CaseResult& r);
// "pass", "fail", "expected_fail", "unexpected_pass", "skipped": as JSON
// and the baseline name them.
const char* case_status_name(CaseStatus s);
// The status a spelling names, or nothing when it names none.
std::optional<CaseStatus> parse_case_status(std::string_view name);

const char* verdict_name(CaseResult::Verdict v);

// Judges one finished run against its case. A run can fail in several ways
// at once; the verdict is the first of: not started, timeout, too much
// output, out of memory, signal, processes left running, standard error,
// output, status. The detail lists every problem found.
CaseResult judge(const Case& c, const SpawnResult& run);

// What a case's program may take.
struct RunLimits {
  // Data limit of each program. qemu-user reserves 130 to 240 MiB of data
  // before the guest allocates anything, which leaves a guest most of this.
  std::uint64_t memory = std::uint64_t{1} << 30;
  // Bytes of standard output kept at most, whatever the case expects and
  // however long its timeout, so that a program that prints for ever costs
  // the harness this much memory and no more.
  std::size_t stdout_ceiling = std::size_t{8} << 20;
  // Standard error must stay empty; this much of it is shown.
  std::size_t stderr_limit = std::size_t{64} << 10;
};

// The standard output a case may write before its program is stopped:
// twice what it expects and 64 KiB more, within the ceiling.
std::size_t stdout_limit(const Case& c, const RunLimits& limits);

// Runs every case that applies to the target on `jobs` threads (0: one per
// core); results come back in the order of the table.
// Cases that carry one of `skip_labels` (e.g. "slow") are skipped, saying so;
// the cases that `expected` says to skip are skipped with its reason, and
// the others carry what it expects of them.
std::vector<CaseResult> run_cases(const CaseTable& table, const TargetInfo& target, const std::string& binary,
                                  unsigned jobs = 0, const std::vector<std::string>& skip_labels = {},
                                  const RunLimits& limits = {}, const ExpectedCases& expected = {});

}  // namespace suite
