/*
 * Turns the verdicts of a verify run into one JSON document and writes it to a file. The document
 * is built from one object per binary plus the run's own facts and totals. Building is separate
 * from writing because the verify command also builds the document in memory to compare it with a
 * baseline; the comparison is stored in the run afterwards, so it shows up only in a document
 * built later.
 */
#include "verify_json.h"

#include "report_file.h"

namespace suite {

namespace fs = std::filesystem;

// Goes through the cases once and fills two arrays: "cases" takes every case, "failures" only
// those that count against the binary. A failure the user expected is therefore in "cases" alone.
nlohmann::json verdict_json(const BinaryVerdict& v) {
  using nlohmann::json;
  json b = {{"target", v.target},
            {"deliverable", v.deliverable},
            {"binary", v.binary.string()},
            {"result", result_name(v.result)},
            {"passed", v.outcome.passed},
            {"failed", v.outcome.failed},
            {"expected_failed", v.outcome.expected_failed},
            {"unexpected_passed", v.outcome.unexpected_passed},
            {"skipped", v.outcome.skipped}};
  if (!v.variant.empty()) b["variant"] = v.variant;
  json failures = json::array(), cases = json::array();
  for (const auto& r : v.outcome.cases) {
    const CaseStatus status = case_status(r);
    json c = {{"name", r.test_case->name}, {"result", case_status_name(status)}};
    // "result" is what the case counts as, "verdict" what happened when it ran, so an expected
    // failure carries both. An unexpected pass has no verdict here, since its verdict is a pass.
    if (r.verdict != CaseResult::Verdict::pass) c["verdict"] = verdict_name(r.verdict);
    if (!r.detail.empty()) c["detail"] = r.detail;
    if (r.expected) c["expected"] = r.expected->reason;
    cases.push_back(c);
    if (status == CaseStatus::fail)
      failures.push_back({{"name", r.test_case->name}, {"verdict", verdict_name(r.verdict)}, {"detail", r.detail}});
    else if (status == CaseStatus::unexpected_pass)
      failures.push_back({{"name", r.test_case->name},
                          {"verdict", "unexpected pass"},
                          {"detail", "passed, but expected to fail: " + r.expected->reason}});
  }
  b["failures"] = failures;
  b["cases"] = cases;
  if (v.result == BinaryVerdict::Result::error) b["error"] = v.error;
  return b;
}

nlohmann::json verify_json(const VerifyRun& run) {
  using nlohmann::json;
  json out = {{"target", run.target}};
  if (!run.directory.empty()) out["directory"] = run.directory.string();
  json binaries = json::array();
  for (const auto& v : run.verdicts) binaries.push_back(verdict_json(v));
  out["binaries"] = binaries;
  out["missing"] = run.missing;
  json ignored = json::array();
  for (const auto& i : run.ignored) ignored.push_back({{"name", i.name}, {"why", i.why}});
  out["ignored"] = ignored;
  out["runner"] = {{"words", run.runner.words}, {"version", run.runner.version}};
  const VerifyCounts c = verify_counts(run);
  // Here "cases" is an object of totals, whereas in each binary's object it is an array of cases.
  out["cases"] = {{"passed", c.passed},
                  {"failed", c.failed},
                  {"expected_failed", c.expected_failed},
                  {"unexpected_passed", c.unexpected_passed},
                  {"skipped", c.skipped}};
  if (!run.staged.empty()) out["staged"] = run.staged;
  if (!run.expectations.empty()) out["expectations"] = run.expectations.string();
  if (run.baseline) out["baseline"] = baseline_json(*run.baseline);
  return out;
}

void write_verify_json(const VerifyRun& run, const fs::path& file) {
  // Invalid UTF-8 in a program's output (quoted in a detail) is replaced
  // rather than refused.
  write_report_file(file, verify_json(run).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace suite
