/*
 * Runs a table of test cases against one binary on several threads and turns each run into a
 * verdict with an explanation. Workers draw case indices from a shared counter, spawn the program
 * and pass what came back to judge, which compares it with what the case expects. Results stand in
 * table order, whatever order the runs end in.
 */
#include "case_runner.h"

#include <atomic>
#include <thread>

#include "byte_diff.h"

namespace suite {

// The switch has no default, so a compiler can warn when a new verdict lacks a name; "?" answers a
// value outside the enumeration.
const char* verdict_name(CaseResult::Verdict v) {
  switch (v) {
    case CaseResult::Verdict::pass: return "pass";
    case CaseResult::Verdict::skipped: return "skipped";
    case CaseResult::Verdict::wrong_output: return "wrong output";
    case CaseResult::Verdict::wrong_status: return "wrong exit status";
    case CaseResult::Verdict::signaled: return "killed by a signal";
    case CaseResult::Verdict::timed_out: return "timed out";
    case CaseResult::Verdict::wrote_stderr: return "wrote to standard error";
    case CaseResult::Verdict::not_started: return "could not start";
  }
  return "?";
}

// Collects all the problems of a run, then takes the first as the verdict and joins all their
// texts as the detail. The order of the checks is therefore their precedence: a run with text on
// standard error and a wrong exit status is reported as wrote_stderr, with both lines in the
// detail. The result points at `c`, which must outlive it.
CaseResult judge(const Case& c, const SpawnResult& run) {
  using V = CaseResult::Verdict;
  CaseResult r;
  r.test_case = &c;
  r.seconds = std::chrono::duration<double>(run.elapsed).count();
  std::vector<std::pair<V, std::string>> problems;
  switch (run.ending) {
    case SpawnResult::Ending::failed_to_start:
      problems.emplace_back(V::not_started, run.start_error);
      break;
    case SpawnResult::Ending::timed_out:
      problems.emplace_back(V::timed_out, "no end after " + std::to_string(c.timeout_seconds) +
                                              " s; its process group was killed");
      break;
    case SpawnResult::Ending::signaled:
      problems.emplace_back(V::signaled, describe_ending(run));
      break;
    case SpawnResult::Ending::exited:
      break;
  }
  // A program that never started has no output to compare. One that was killed or timed out is
  // still compared, as its partial output may help.
  if (run.ending != SpawnResult::Ending::failed_to_start) {
    if (!run.stderr_bytes.empty())
      problems.emplace_back(V::wrote_stderr, "standard error: \"" + escape_bytes(run.stderr_bytes.substr(0, 400)) + "\"");
    if (auto diff = describe_difference(c.expected_stdout, run.stdout_bytes); !diff.empty())
      problems.emplace_back(V::wrong_output, "standard output: " + diff);
    // An exit status means something only after a normal exit, and a case may leave its own unset
    // to accept any.
    if (run.ending == SpawnResult::Ending::exited && c.expected_status && *c.expected_status != run.exit_status)
      problems.emplace_back(V::wrong_status, "expected exit status " + std::to_string(*c.expected_status) +
                                                 ", got " + std::to_string(run.exit_status));
  }
  if (problems.empty()) return r;
  r.verdict = problems.front().first;
  for (const auto& [verdict, text] : problems) {
    if (!r.detail.empty()) r.detail += "\n";
    r.detail += text;
  }
  return r;
}

std::vector<CaseResult> run_cases(const CaseTable& table, const TargetInfo& target, const std::string& binary,
                                  unsigned jobs) {
  // Sized up front so that workers write to separate elements and need no lock.
  std::vector<CaseResult> results(table.cases.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // fetch_add hands out each index once; a worker stops at the first one past the end.
    for (size_t i; (i = next.fetch_add(1)) < table.cases.size();) {
      const Case& c = table.cases[i];
      if (auto why = c.skip_reason(target.target); !why.empty()) {
        results[i] = CaseResult{&c, CaseResult::Verdict::skipped, why, 0};
        continue;
      }
      SpawnRequest request;
      request.argv = target.command(binary, c.args);
      request.stdin_bytes = c.stdin_bytes;
      request.timeout = std::chrono::seconds(c.timeout_seconds);
      request.extra_env = c.env;
      // An exception leaving a thread's function would terminate the whole program, so a failed
      // spawn becomes this case's result.
      try {
        results[i] = judge(c, spawn_and_wait(request));
      } catch (const std::exception& e) {
        results[i] = CaseResult{&c, CaseResult::Verdict::not_started, e.what(), 0};
      }
    }
  };
  // hardware_concurrency may return 0 when the number is unknown.
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  jobs = std::min<unsigned>(jobs, static_cast<unsigned>(table.cases.size()));
  std::vector<std::jthread> pool;
  // Counts from 1 because the calling thread works too: 8 jobs for 3 cases become 3, two threads
  // and the caller.
  for (unsigned j = 1; j < jobs; ++j) pool.emplace_back(worker);
  worker();
  return results;
}

}  // namespace suite
